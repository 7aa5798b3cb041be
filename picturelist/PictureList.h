// The picture list's rules, free of any window: adding files, folders and albums up to the
// cartridge's capacity, reordering and deleting rows, and the picture counters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "album/base/FreeImageBitmap.h"
#include "album/build/AlbumBuild.h"
#include "album/build/BuildProgress.h"
#include "album/build/Prompter.h"
#include "album/format/ViewerImage.h"
#include "picturelist/FillStatus.h"
#include "picturelist/PictureEntry.h"
#include "picturelist/PictureProbe.h"
#include "picturelist/PictureRows.h"

namespace picturelist {

// The kind of a dropped or listed path.
enum class DroppedKind : std::int32_t { Folder = 0x40, File = 0x80 };

struct PathToAdd {
  std::filesystem::path path;
  DroppedKind kind = DroppedKind::File;
};

// What became of one file (or of a folder not walked for want of room).
enum class AddOutcome {
  Added,
  Refused,           // the file itself is not taken: its status says why
  ListFull,          // no room left on the list
  BuildDestination,  // the file the album is being written to; never its own input
  NotFound,          // nothing is there (named by a person, not met in a folder)
  AlreadyListed,     // on the list already (only when the request skips such files)
};

struct PathOutcome {
  std::string path;
  AddOutcome outcome = AddOutcome::Added;
  // Refused: what the file is, as probing found it (album::PictureFileStatus). TooLarge: the
  // large-picture question was answered no. OutOfResources: this machine ran out of what
  // `reason` names, and adding stopped at this file.
  album::PictureFileStatus status = album::PictureFileStatus::Read;
  std::string reason = {};  // said instead of DescribeOutcome where there is more to say
};

// Why a file is not on the list, for a person; empty for Added.
std::string DescribeOutcome(const PathOutcome& item);

// Adding one path or several: every file met, in order, and what became of it.
struct [[nodiscard]] AddReport {
  std::vector<PathOutcome> paths;
  std::int32_t goOn = 1;  // 0 when a path was refused because the list was already full
  bool listFull = false;  // the list was or became full (AddPaths: whether warned or not)
  // Every file met went on the list (the album being built does not count).
  bool AllAdded() const {
    return std::all_of(paths.begin(), paths.end(), [](const PathOutcome& p) {
      return p.outcome == AddOutcome::Added || p.outcome == AddOutcome::BuildDestination;
    });
  }
  // Adding stopped at the last file met: this machine ran out of resources (its reason says
  // which). No file after it was looked at.
  bool RanOutOfResources() const { return !paths.empty() && RanOut(paths.back()); }
  static bool RanOut(const PathOutcome& item) {
    return item.outcome == AddOutcome::Refused && item.status == album::PictureFileStatus::OutOfResources;
  }
};

// How one request to add goes about it.
struct AddRequest {
  bool warnFull = true;     // false: the caller tells of a full list itself, in its own message
  bool skipListed = false;  // files already on the list (or met earlier in the request) stay out
};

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
  // The smallest cartridge size (index) that would hold the list and `morePictures` besides;
  // nothing when not even the largest would.
  std::optional<int> SizeHolding(std::int32_t morePictures) const;
  void WarnListFull();
  // Probes a file as adding it would, the large-picture question included; true: take it.
  bool ProbePictureEntry(PictureEntry& entry);

  // Adds a file, or every file of a folder and its sub-folders. Each time the list is or
  // becomes full the person is warned.
  AddReport AddPath(const std::filesystem::path& path, DroppedKind kind);
  // Adds the paths in order as AddPath does, but warns at most once that the list is full:
  // several paths given at once (one drop, one command line) are one request.
  AddReport AddPaths(const std::vector<PathToAdd>& paths, AddRequest request = {});
  // The file never to take, by device and inode whatever path leads to it: the album being
  // built, which may lie in a folder being walked. Nothing when the file does not exist.
  void SkipFile(const std::filesystem::path& path);

  void MoveTop();
  void MoveUp();
  void MoveDown();
  void MoveBottom();
  // Asks first; the row after the last one removed (else the new last row) comes out selected.
  void DeleteSelected();
  void ClearAll();  // asks first
  bool ClearPictureList();

  // The last removal or move undone: the rows as they were, selected as they were. Adding
  // or clearing forgets what there was to undo.
  bool CanUndo() const { return undoRows_.has_value(); }
  void Undo();
  // The rows as they stand become what Undo brings back; while held, nothing else does (a
  // drag is one step made of several moves).
  void KeepForUndo();
  void HoldUndo(bool hold) { undoHeld_ = hold; }

  std::int32_t SelectedCount() const;

  // The preview of one row (see PreparePreviewBitmap); a changed album count is taken into
  // the counters.
  album::FreeImageBitmap PreparePreview(std::int32_t row);
  // Takes what PreparePreviewBitmap refreshed on a copy of a row's entry (made elsewhere,
  // meanwhile) into the row, a changed album count into the counters too. False, changing
  // nothing, when the row no longer holds that file.
  bool ApplyPreviewRefresh(std::int32_t row, const PictureEntry& refreshed);

  // album::BuildList
  std::int32_t RowCount() const override { return rows_.Count(); }
  album::BuildItem Row(std::int32_t row) const override;
  void SetPictureCount(std::int32_t row, std::int32_t count) override;

 private:
  using FolderId = std::pair<std::uintmax_t, std::uintmax_t>;  // device, inode
  // True, after the warning, when the list has no room left.
  bool RefuseWhenFull();
  // WarnListFull, only once while several paths are added as one request.
  void WarnListFullOnce();
  std::int32_t AddFile(ExaminedPicture examined, std::vector<PathOutcome>& outcomes);
  std::int32_t WalkFolder(const std::filesystem::path& path, std::set<FolderId>& visited,
                          std::vector<PathOutcome>& outcomes);
  std::int32_t AddPath(const std::filesystem::path& path, DroppedKind kind, std::set<FolderId>& visited,
                       std::vector<PathOutcome>& outcomes);
  void MoveRow(std::int32_t from, std::int32_t to);

  PictureRows& rows_;
  const album::ViewerImage& viewer_;
  album::Prompter& prompter_;
  PictureListEvents& events_;
  std::int32_t totalPictures_ = 0;
  std::int32_t pictureCapacity_ = 0;
  std::optional<FolderId> skipped_;
  bool warnOnce_ = false;    // inside AddPaths
  bool warnedFull_ = false;  // inside AddPaths, the warning has been given
  bool quietFull_ = false;   // inside AddPaths, the warning is the caller's
  std::optional<std::set<std::string>> listed_;
  struct KeptRow {
    PictureEntry entry;
    bool selected = false;
  };
  std::optional<std::vector<KeptRow>> undoRows_;
  bool undoHeld_ = false;  // inside AddPaths skipping listed files: their paths
};

}  // namespace picturelist
