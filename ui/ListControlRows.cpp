/*
 * Keeps the picture rows inside a QTreeWidget: each item owns its picture entry, and rows are
 * addressed by their position in the list. Move, Remove and RemoveAll hold back the list's signals
 * while they work; RemoveAll reports a lost selection through the callback instead.
 */
#include "ListControlRows.h"

#include <QFile>
#include <QTreeWidget>

#include "picturelist/PictureEntry.h"

namespace ui {

// The texts are read through the member, because rowEntry is empty once it has been moved from.
PictureItem::PictureItem(std::unique_ptr<picturelist::PictureEntry> rowEntry, std::uint64_t rowSerial)
    : QTreeWidgetItem(kType), entry(std::move(rowEntry)), serial(rowSerial) {
  setText(0, QFile::decodeName(QByteArray::fromStdString(picturelist::RowText(entry->path))));
  setText(1, QString::fromUtf8(picturelist::TypeText(entry->format)));
}

ListControlRows::ListControlRows(QTreeWidget& list, std::function<void()> selectionGone)
    : list_(list), selectionGone_(std::move(selectionGone)) {}

// The row must exist and hold a PictureItem, as the cast is unchecked.
PictureItem& ListControlRows::ItemAt(const QTreeWidget& list, std::int32_t row) {
  return static_cast<PictureItem&>(*list.topLevelItem(row));
}

std::int32_t ListControlRows::Count() const { return list_.topLevelItemCount(); }

picturelist::PictureEntry& ListControlRows::EntryAt(std::int32_t row) const { return *ItemAt(list_, row).entry; }

bool ListControlRows::IsSelected(std::int32_t row) const { return list_.topLevelItem(row)->isSelected(); }

void ListControlRows::Append(std::unique_ptr<picturelist::PictureEntry> entry) {
  auto* item = new PictureItem(std::move(entry), nextSerial_++);  // the list owns its rows
  list_.addTopLevelItem(item);
  list_.scrollToItem(item, QAbstractItemView::EnsureVisible);
}

// `to` is the position after the row has been taken out: in A B C D, moving 1 to 3 leaves A C D,
// then gives A C D B.
void ListControlRows::Move(std::int32_t from, std::int32_t to) {
  QTreeWidgetItem* item = nullptr;
  {
    // The rules refresh the selection display once the row has arrived.
    const QSignalBlocker quiet(list_);
    item = list_.takeTopLevelItem(from);
    list_.insertTopLevelItem(to, item);
    list_.setFocus();
    list_.scrollToItem(item, QAbstractItemView::EnsureVisible);
    list_.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);  // the selection mark
    // An item loses its selection when it is taken out of the list.
    item->setSelected(true);
  }
  list_.viewport()->update();
}

void ListControlRows::Remove(std::int32_t row) {
  const QSignalBlocker quiet(list_);
  delete list_.takeTopLevelItem(row);  // and with it the row's entry
}

void ListControlRows::RemoveAll() {
  // Asked before clear() empties the selection; the callback runs once signals flow again.
  const bool hadSelection = !list_.selectedItems().isEmpty();
  {
    const QSignalBlocker quiet(list_);
    list_.clear();
  }
  if (hadSelection && selectionGone_) selectionGone_();
}

}  // namespace ui
