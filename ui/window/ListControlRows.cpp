#include "ui/window/ListControlRows.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include "album/build/AlbumBuild.h"
#include "picturelist/PictureEntry.h"
#include "ui/LocalText.h"
#include "ui/window/RowThumbnails.h"

namespace ui {

namespace {

// Every row's picture sits in a cell of one size, centred, so that the names line up whatever
// a picture's shape, and a row is as high before its thumbnail comes (or without one) as after.
QIcon ThumbnailCell(int side, const QImage& thumbnail = QImage()) {
  QPixmap cell(side, side);
  cell.fill(Qt::transparent);
  if (!thumbnail.isNull()) {
    QPainter painter(&cell);
    painter.drawImage((side - thumbnail.width()) / 2, (side - thumbnail.height()) / 2, thumbnail);
  }
  return QIcon(cell);
}

}  // namespace

PictureItem::PictureItem(std::unique_ptr<picturelist::PictureEntry> rowEntry, std::uint64_t rowSerial)
    : QTreeWidgetItem(kType), entry(std::move(rowEntry)), serial(rowSerial) {
  setText(0, FromLocal(picturelist::RowText(entry->path)));
  setText(1, QString::fromUtf8(picturelist::TypeText(entry->format)));
}

ListControlRows::ListControlRows(QTreeWidget& list, std::function<void()> selectionGone)
    : list_(list), selectionGone_(std::move(selectionGone)) {
  // As high as a row's text, so the rows stay as they were.
  cellSide_ = list_.fontMetrics().height();
  list_.setIconSize(QSize(cellSide_, cellSide_));
  thumbnails_ = std::make_unique<RowThumbnails>(cellSide_, [this](std::uint64_t serial, const QImage& thumbnail) {
    if (PictureItem* item = FindSerial(serial)) item->setIcon(0, ThumbnailCell(cellSide_, thumbnail));
  });
}

ListControlRows::~ListControlRows() = default;

void ListControlRows::StopThumbnails() { thumbnails_->Stop(); }

PictureItem* ListControlRows::FindSerial(std::uint64_t serial) const {
  for (int row = 0; row < list_.topLevelItemCount(); ++row)
    if (auto* item = static_cast<PictureItem*>(list_.topLevelItem(row)); item->serial == serial) return item;
  return nullptr;
}

PictureItem& ListControlRows::ItemAt(const QTreeWidget& list, std::int32_t row) {
  return static_cast<PictureItem&>(*list.topLevelItem(row));
}

std::int32_t ListControlRows::Count() const { return list_.topLevelItemCount(); }

picturelist::PictureEntry& ListControlRows::EntryAt(std::int32_t row) const { return *ItemAt(list_, row).entry; }

bool ListControlRows::IsSelected(std::int32_t row) const { return list_.topLevelItem(row)->isSelected(); }

void ListControlRows::Append(std::unique_ptr<picturelist::PictureEntry> entry) {
  auto* item = new PictureItem(std::move(entry), nextSerial_++);  // the list owns its rows
  item->setIcon(0, ThumbnailCell(cellSide_));
  if (!item->entry->IsAlbum()) thumbnails_->Request(item->serial, item->entry->path, item->entry->format);
  list_.addTopLevelItem(item);
  list_.scrollToItem(item, QAbstractItemView::EnsureVisible);
}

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
    item->setSelected(true);
  }
  list_.viewport()->update();
}

void ListControlRows::Remove(std::int32_t row) {
  const QSignalBlocker quiet(list_);
  delete list_.takeTopLevelItem(row);  // and with it the row's entry
}

void ListControlRows::Select(std::int32_t row, bool selected) {
  QTreeWidgetItem* item = list_.topLevelItem(row);
  item->setSelected(selected);
  if (selected) {
    list_.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    list_.scrollToItem(item, QAbstractItemView::EnsureVisible);  // the scroll stays where it can
  }
}

void ListControlRows::RemoveAll() {
  const bool hadSelection = !list_.selectedItems().isEmpty();
  {
    const QSignalBlocker quiet(list_);
    list_.clear();
  }
  if (hadSelection && selectionGone_) selectionGone_();
}

}  // namespace ui
