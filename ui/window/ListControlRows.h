// The picture list's rows as the list control holds them: each row owns its entry and carries
// a serial number that is never reused (unlike the entry's address).
#pragma once

#include <QTreeWidgetItem>
#include <cstdint>
#include <functional>
#include <memory>

#include "picturelist/PictureRows.h"

class QTreeWidget;

namespace ui {

class PictureItem : public QTreeWidgetItem {
 public:
  static constexpr int kType = QTreeWidgetItem::UserType + 1;

  PictureItem(std::unique_ptr<picturelist::PictureEntry> rowEntry, std::uint64_t rowSerial);

  const std::unique_ptr<picturelist::PictureEntry> entry;
  const std::uint64_t serial;
};

class RowThumbnails;

// Picture rows show a thumbnail, made off the window's thread.
class ListControlRows : public picturelist::PictureRows {
 public:
  // `selectionGone` runs when emptying the list took a selection with it.
  ListControlRows(QTreeWidget& list, std::function<void()> selectionGone);
  ~ListControlRows() override;

  // Waits for the thumbnails being made and makes no more.
  void StopThumbnails();
  // The row whose serial this is, or null.
  PictureItem* FindSerial(std::uint64_t serial) const;

  static PictureItem& ItemAt(const QTreeWidget& list, std::int32_t row);

  std::int32_t Count() const override;
  picturelist::PictureEntry& EntryAt(std::int32_t row) const override;
  bool IsSelected(std::int32_t row) const override;
  void Append(std::unique_ptr<picturelist::PictureEntry> entry) override;
  void Move(std::int32_t from, std::int32_t to) override;
  void Remove(std::int32_t row) override;
  void RemoveAll() override;
  void Select(std::int32_t row, bool selected) override;

 private:
  QTreeWidget& list_;
  std::function<void()> selectionGone_;
  std::uint64_t nextSerial_ = 1;
  int cellSide_ = 0;  // the thumbnails' cell, square
  std::unique_ptr<RowThumbnails> thumbnails_;
};

}  // namespace ui
