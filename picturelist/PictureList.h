// The picture list's rules, free of any window: adding files, folders and albums up to the
// cartridge's capacity, reordering and deleting rows, and the picture counters.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "FillStatus.h"
#include "PictureEntry.h"
#include "PictureProbe.h"
#include "PictureRows.h"
#include "album/FreeImageBitmap.h"
#include "album/AlbumBuild.h"
#include "album/BuildProgress.h"
#include "album/ViewerImage.h"

namespace picturelist {

// The kind of a dropped or listed path.
enum class DroppedKind : std::int32_t { Folder = 0x40, File = 0x80 };

// What the list's owner does when the list changes. Defaults do nothing.
class PictureListEvents {
 public:
  virtual ~PictureListEvents() = default;
  // The counters changed: show the fill text and gauge again.
  virtual void FillStatusChanged() {}
  // A row was added: repaint at once and let waiting events run.
  virtual void RowAdded() {}
  // Rows moved or were deleted: show the selection again.
  virtual void SelectionChanged() {}
};

class PictureList : public album::BuildList {
 public:
  PictureList(PictureRows& rows, const album::ViewerImage& viewer, album::Prompter& prompter,
              PictureListEvents& events);

  std::int32_t totalPictures() const { return totalPictures_; }
  std::int32_t pictureCapacity() const { return pictureCapacity_; }
  PictureRows& rows() { return rows_; }

  // Capacity of cartridge size index 0..4 after the viewer image; also refreshes the fill status.
  void SetCartridgeSize(int sizeIndex);
  // A new cartridge size chosen by the person: as SetCartridgeSize, warning when the list is full.
  void ChangeCartridgeSize(int sizeIndex);
  FillStatus GetFillStatus() const { return ComputeFillStatus(totalPictures_, pictureCapacity_); }
  void WarnListFull();

  bool ProbePictureEntry(PictureEntry& entry);
  // Adds a file, or every file of a folder and its sub-folders; 0 means the list is full.
  std::int32_t AddPath(const std::string& path, DroppedKind kind);

  void MoveTop();
  void MoveUp();
  void MoveDown();
  void MoveBottom();
  void DeleteSelected();  // asks first
  void ClearAll();        // asks first
  bool ClearPictureList();

  std::int32_t SelectedCount() const;

  // The preview of one row (see PreparePreviewBitmap); a changed album count is taken into
  // the counters.
  album::FreeImageBitmap PreparePreview(std::int32_t row);

  // album::BuildList
  std::int32_t RowCount() const override { return rows_.Count(); }
  album::BuildItem Row(std::int32_t row) const override;
  void SetPictureCount(std::int32_t row, std::int32_t count) override;

 private:
  using FolderId = std::pair<std::uintmax_t, std::uintmax_t>;  // device, inode
  // True, after the warning, when the list has no room left.
  bool RefuseWhenFull();
  std::int32_t AddFile(ExaminedPicture examined);
  std::int32_t WalkFolder(const std::string& path, std::set<FolderId>& visited);
  std::int32_t AddPath(const std::string& path, DroppedKind kind, std::set<FolderId>& visited);
  void MoveRow(std::int32_t from, std::int32_t to);

  PictureRows& rows_;
  const album::ViewerImage& viewer_;
  album::Prompter& prompter_;
  PictureListEvents& events_;
  std::int32_t totalPictures_ = 0;
  std::int32_t pictureCapacity_ = 0;
};

}  // namespace picturelist
