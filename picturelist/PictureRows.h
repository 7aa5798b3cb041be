// Where the rows of the picture list live: the window's list control, or a plain vector.
// Each row owns its entry; the list rules work on rows through this interface only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picturelist/PictureEntry.h"

namespace picturelist {

class PictureRows {
 public:
  virtual ~PictureRows() = default;
  virtual std::int32_t Count() const = 0;
  virtual PictureEntry& EntryAt(std::int32_t row) const = 0;
  virtual bool IsSelected(std::int32_t row) const = 0;
  // A new last row showing RowText and TypeText of the entry, scrolled into view.
  virtual void Append(std::unique_ptr<PictureEntry> entry) = 0;
  // Takes the row out and puts it back at index to (an index of the list without it), texts and
  // entry unchanged; the moved row comes out selected, other rows keep their selection.
  virtual void Move(std::int32_t from, std::int32_t to) = 0;
  // Removes the row and destroys its entry.
  virtual void Remove(std::int32_t row) = 0;
  virtual void RemoveAll() = 0;
  virtual void Select(std::int32_t row, bool selected) = 0;
};

// Rows kept in memory, for the command line and for tests.
class PlainPictureRows : public PictureRows {
 public:
  struct Row {
    std::unique_ptr<PictureEntry> entry;
    bool selected = false;
  };

  std::int32_t Count() const override { return static_cast<std::int32_t>(rows_.size()); }
  PictureEntry& EntryAt(std::int32_t row) const override { return *rows_.at(row).entry; }
  bool IsSelected(std::int32_t row) const override { return rows_.at(row).selected; }
  void Append(std::unique_ptr<PictureEntry> entry) override { rows_.push_back({std::move(entry), false}); }
  void Move(std::int32_t from, std::int32_t to) override {
    Row row = std::move(rows_.at(from));
    rows_.erase(rows_.begin() + from);
    row.selected = true;
    rows_.insert(rows_.begin() + to, std::move(row));
  }
  void Remove(std::int32_t row) override { rows_.erase(rows_.begin() + row); }
  void RemoveAll() override { rows_.clear(); }

  void Select(std::int32_t row, bool selected = true) override { rows_.at(row).selected = selected; }

 private:
  std::vector<Row> rows_;
};

}  // namespace picturelist
