/*
 * Keeps the list's rows, the running total of their pictures and the capacity in step while rows
 * are added, moved, deleted, cleared or restored. Paths enter through AddPath or AddPaths; a file
 * is examined and handed to AddFile, while a folder goes to WalkFolder, which calls AddPath again
 * for its sub-folders. The path outcomes collected on the way tell the caller what became of them.
 * Moves and deletions first take a snapshot for Undo, which adding a row or clearing the list
 * discards. SetCartridgeSize computes the capacity that additions are checked against.
 */
#include "picturelist/PictureList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "album/base/EveryCore.h"
#include "album/base/OrderedLookahead.h"
#include "album/base/TextFormat.h"
#include "album/format/AlbumLayout.h"
#include "picturelist/NaturalOrder.h"
#include "picturelist/PictureProbe.h"
#include "picturelist/SelectionPreview.h"

namespace picturelist {

namespace fs = std::filesystem;

PictureList::PictureList(PictureRows& rows, const album::ViewerImage& viewer, album::Prompter& prompter,
                         PictureListEvents& events)
    : rows_(rows), viewer_(viewer), prompter_(prompter), events_(events) {}

void PictureList::SetCartridgeSize(int sizeIndex) {
  // Only the limit changes: rows already listed stay, so the total may exceed the new capacity.
  pictureCapacity_ = album::ComputeCapacity(sizeIndex, static_cast<std::int32_t>(viewer_.paddedSize));
  events_.FillStatusChanged();
}

void PictureList::ChangeCartridgeSize(int sizeIndex) {
  SetCartridgeSize(sizeIndex);
  if (totalPictures_ >= pictureCapacity_) WarnListFull();
}

// Tries the sizes from index 0 upwards and gives the first that holds the listed pictures plus
// morePictures: with 700 listed and 100 more, the first with room for 800. Empty when none does.
std::optional<int> PictureList::SizeHolding(std::int32_t morePictures) const {
  for (int size = 0; size < album::kCartridgeSizeCount; ++size)
    if (album::ComputeCapacity(size, static_cast<std::int32_t>(viewer_.paddedSize)) >= totalPictures_ + morePictures)
      return size;
  return std::nullopt;
}

void PictureList::WarnListFull() {
  prompter_.Warn("Too Many Pictures",
                 album::FormatText("You've already reached the maximum amount of pictures (%ld Pics)\n"
                                   "Please remove some pictures to add new ones",
                                   static_cast<long>(pictureCapacity_)));
}

bool PictureList::ProbePictureEntry(PictureEntry& entry) {
  // The qualified name reaches the free function, which this member's own name hides inside the
  // class.
  return picturelist::ProbePictureEntry(entry, viewer_, prompter_);
}

// The outcome alone decides the text, except for Refused, which leaves the first switch so that
// the file's status can give the reason.
std::string DescribeOutcome(const PathOutcome& item) {
  using album::PictureFileStatus;
  switch (item.outcome) {
    case AddOutcome::Added: return "";
    case AddOutcome::ListFull: return "the album is full";
    case AddOutcome::BuildDestination: return "it is the album being built";
    case AddOutcome::NotFound: return "not found";
    case AddOutcome::AlreadyListed: return "already in the list";
    case AddOutcome::Refused: break;
  }
  switch (item.status) {
    case PictureFileStatus::NotAPicture: return "not a picture, nor an album for this viewer";
    case PictureFileStatus::ReaderFailed: return "could not be read: the reader failed";
    case PictureFileStatus::TooLargeToDecode: return "too large to decode";
    case PictureFileStatus::TooLarge: return "larger than 8192 pixels";
    case PictureFileStatus::NotReadableHere: return "a picture format this machine cannot read";
    case PictureFileStatus::OutOfResources:
      return "adding stopped: this machine ran out of resources" +
             (item.reason.empty() ? std::string() : " (" + item.reason + ")");
    // These share the closing text. AddFile does not report Read with a refusal; it turns that
    // into TooLarge first.
    case PictureFileStatus::Read:
    case PictureFileStatus::NotARegularFile:
    case PictureFileStatus::Unreadable:
    case PictureFileStatus::ReaderMissing: break;
  }
  return "cannot be read or decoded";
}

namespace {
// Device and inode identify a file however its path is spelt, and stat follows links, so a link
// matches its target. Empty when stat fails.
std::optional<std::pair<std::uintmax_t, std::uintmax_t>> FileIdOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair<std::uintmax_t, std::uintmax_t>{status.st_dev, status.st_ino};
}
}  // namespace

// The identity is taken now, so the file must already exist; a path that stat cannot reach leaves
// nothing to skip.
void PictureList::SkipFile(const std::filesystem::path& path) { skipped_ = FileIdOf(path); }

AddReport PictureList::AddPath(const std::filesystem::path& path, DroppedKind kind) {
  std::set<FolderId> visited;
  AddReport report;
  report.goOn = AddPath(path, kind, visited, report.paths);
  return report;
}

AddReport PictureList::AddPaths(const std::vector<PathToAdd>& paths, AddRequest request) {
  // A nested request (a drop while events run) keeps its own count of warnings.
  const bool outerOnce = std::exchange(warnOnce_, true);
  // These members steer AddFile and WarnListFullOnce deep inside the walk. Each old value is put
  // back at the end, so an outer request carries on with its own.
  const bool outerWarned = std::exchange(warnedFull_, false);
  const bool outerQuiet = std::exchange(quietFull_, !request.warnFull);
  // Holds the paths already in the list. AddFile adds to it, so a path given twice in one request
  // is caught as well. Without skipListed it stays empty and repeats are taken.
  std::optional<std::set<std::string>> listed;
  if (request.skipListed) {
    listed.emplace();
    for (std::int32_t row = 0; row < rows_.Count(); ++row) listed->insert(rows_.EntryAt(row).path);
  }
  std::optional<std::set<std::string>> outerListed = std::exchange(listed_, std::move(listed));
  AddReport report;
  for (const PathToAdd& item : paths) {
    std::set<FolderId> visited;
    // One 0 marks the whole request, yet the loop goes on, so that each later path gets its own
    // ListFull outcome.
    if (AddPath(item.path, item.kind, visited, report.paths) == 0) report.goOn = 0;
    if (report.RanOutOfResources()) break;
  }
  // Must be read before the outer request's flag is put back two lines below.
  report.listFull = warnedFull_;
  warnOnce_ = outerOnce;
  warnedFull_ = outerWarned;
  quietFull_ = outerQuiet;
  listed_ = std::move(outerListed);
  return report;
}

void PictureList::WarnListFullOnce() {
  // The flag is set even when the warning is kept quiet, since AddPaths reports it as listFull.
  // While warnOnce_ is false, the flag is left alone and each call may warn.
  if (warnOnce_ && std::exchange(warnedFull_, true)) return;
  if (!quietFull_) WarnListFull();
}

// Only a list already at its capacity refuses. An album of 10 pictures accepted at 770 of 772 is
// taken whole and brings the total to 780.
bool PictureList::RefuseWhenFull() {
  if (totalPictures_ < pictureCapacity_) return false;
  WarnListFullOnce();
  return true;
}

// Returns 0 when the list was full before the path could be taken, otherwise 1, even for a file
// that was refused. A folder met with a full list gets one outcome and is not walked.
std::int32_t PictureList::AddPath(const std::filesystem::path& path, DroppedKind kind, std::set<FolderId>& visited,
                                  std::vector<PathOutcome>& outcomes) {
  if (RefuseWhenFull()) {
    outcomes.push_back({path.string(), AddOutcome::ListFull});
    return 0;
  }
  return kind == DroppedKind::File ? AddFile(ExaminePath(path, viewer_), outcomes)
                                   : WalkFolder(path, visited, outcomes);
}

// Each way out leaves exactly one outcome at the back of outcomes, which WalkFolder reads straight
// after the call. The caller must have checked for a full list; it is not checked here before the
// row is added.
std::int32_t PictureList::AddFile(ExaminedPicture examined, std::vector<PathOutcome>& outcomes) {
  // skipped_ is tested first because two empty optionals compare equal: with nothing to skip, a
  // file that stat cannot reach would otherwise pass for the build's destination.
  if (skipped_ && FileIdOf(examined.entry.path) == skipped_) {
    outcomes.push_back({examined.entry.path, AddOutcome::BuildDestination});
    return 1;
  }
  // Before the large-picture question: a file that stays out is not asked about.
  if (listed_ && listed_->contains(examined.entry.path)) {
    outcomes.push_back({examined.entry.path, AddOutcome::AlreadyListed});
    return 1;
  }
  if (!DecideProbe(examined.entry, examined.status, prompter_)) {
    // A picture that was read and is not taken is a large one the person said no to.
    const album::PictureFileStatus why =
        examined.status == album::PictureFileStatus::Read ? album::PictureFileStatus::TooLarge : examined.status;
    outcomes.push_back({examined.entry.path, AddOutcome::Refused, why, examined.reason});
    return 1;
  }
  // The path is recorded here and in listed_ before the entry is moved into the row below.
  outcomes.push_back({examined.entry.path, AddOutcome::Added});
  if (listed_) listed_->insert(examined.entry.path);
  undoRows_.reset();  // an undo would take the new row away again
  auto entry = std::make_unique<PictureEntry>(std::move(examined.entry));
  // Read before rows_ takes ownership of the entry.
  const std::int32_t count = entry->pictureCount;
  rows_.Append(std::move(entry));
  totalPictures_ += count;
  events_.FillStatusChanged();
  events_.RowAdded();
  if (totalPictures_ >= pictureCapacity_) WarnListFullOnce();
  return 1;
}

namespace {

struct FolderItem {
  std::string name;
  bool isFolder = false;
};

// A folder's items in the order a file manager shows them, without those a walk passes over.
std::vector<FolderItem> ListFolder(const std::filesystem::path& path) {
  std::vector<FolderItem> items;
  std::error_code ec;
  // Errors end the listing instead of throwing, and the items read so far are kept.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (WalkPassesOver(name)) continue;
    std::error_code statusError;
    // An item whose kind cannot be told counts as a file, so AddFile still gives it an outcome.
    items.push_back({std::move(name), it->is_directory(statusError)});
  }
  std::sort(items.begin(), items.end(),
            [](const FolderItem& a, const FolderItem& b) { return NaturalLess(a.name, b.name); });
  return items;
}

}  // namespace

std::int32_t PictureList::WalkFolder(const std::filesystem::path& path, std::set<FolderId>& visited,
                                     std::vector<PathOutcome>& outcomes) {
  // A link back into the tree being walked must not send the walk round in circles.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 1;
  // The set is shared by the whole recursion, so a folder reached a second time, by a link or
  // otherwise, is passed over without an outcome.
  if (!visited.insert({status.st_dev, status.st_ino}).second) return 1;
  // Reading lists the names and searching reaches the files. Without this test a locked folder
  // would look like an empty one and go unreported.
  if (::access(path.c_str(), R_OK | X_OK) != 0) {
    outcomes.push_back({path.string(), AddOutcome::Refused, album::PictureFileStatus::Unreadable});
    return 1;
  }

  // The files ahead are examined on other threads while the person and the list deal with
  // each in turn, in order.
  const std::vector<FolderItem> items = ListFolder(path);
  album::OrderedLookahead<std::size_t, ExaminedPicture> ahead(album::EveryCore());
  auto childPath = [&](std::size_t i) { return (path / items[i].name).string(); };
  // What the walk leaves for want of room is named, sub-folders by their own path, unwalked.
  auto nameTheRestListFull = [&](std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) outcomes.push_back({childPath(i), AddOutcome::ListFull});
  };
  // Starts examinations in list order until the lookahead has no room, leaving out folders and
  // files already started. Each task captures its own copy of the path, because it runs on another
  // thread.
  auto examineAhead = [&](std::size_t from) {
    for (std::size_t i = from; i < items.size() && ahead.HasRoom(); ++i)
      if (!items[i].isFolder && !ahead.IsStarted(i))
        ahead.Start(i, [file = childPath(i), this] { return ExaminePath(file, viewer_); });
  };

  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].isFolder) {
      // The result is not needed: a list filled in there shows in the total tested at the end of
      // this pass.
      AddPath(childPath(i), DroppedKind::Folder, visited, outcomes);
      // The machine's resources ran out in there: the files after it would meet the same.
      if (!outcomes.empty() && AddReport::RanOut(outcomes.back())) return 1;
    } else {
      examineAhead(i);
      std::optional<ExaminedPicture> found = ahead.Collect(i);
      // When the lookahead has no result for this file, it is examined here on the calling thread.
      ExaminedPicture examined = found ? std::move(*found) : ExaminePath(childPath(i), viewer_);
      // Refilled before AddFile, whose question may hold this thread for a long time; the other
      // threads keep working meanwhile.
      examineAhead(i + 1);
      if (RefuseWhenFull()) {
        nameTheRestListFull(i);
        return 0;
      }
      AddFile(std::move(examined), outcomes);
      if (AddReport::RanOut(outcomes.back())) return 1;
    }
    // With room for one picture and files a, b and c of one each, a is added, then b and c are
    // named as ListFull. The walk still returns 1, as it began with room.
    if (totalPictures_ >= pictureCapacity_) {
      nameTheRestListFull(i + 1);
      break;
    }
  }
  return 1;
}

std::int32_t PictureList::SelectedCount() const {
  std::int32_t count = 0;
  for (std::int32_t row = 0; row < rows_.Count(); ++row) count += rows_.IsSelected(row) ? 1 : 0;
  return count;
}

namespace {
// The indices come in ascending order, which the move commands rely on.
std::vector<std::int32_t> SelectedRows(const PictureRows& rows) {
  std::vector<std::int32_t> selected;
  for (std::int32_t row = 0; row < rows.Count(); ++row)
    if (rows.IsSelected(row)) selected.push_back(row);
  return selected;
}
}  // namespace

// Copies the rows with their selection, replacing any earlier snapshot, so there is one step of
// undo. Call it before the change. While undoHeld_ is set, the snapshot already there is kept.
void PictureList::KeepForUndo() {
  if (undoHeld_) return;
  std::vector<KeptRow> kept;
  kept.reserve(static_cast<std::size_t>(rows_.Count()));
  for (std::int32_t row = 0; row < rows_.Count(); ++row) kept.push_back({rows_.EntryAt(row), rows_.IsSelected(row)});
  undoRows_ = std::move(kept);
}

void PictureList::Undo() {
  if (!undoRows_) return;
  // Taken out before the rows are rebuilt, so a second Undo finds nothing and returns.
  std::vector<KeptRow> kept = std::move(*undoRows_);
  undoRows_.reset();
  rows_.RemoveAll();
  totalPictures_ = 0;
  for (KeptRow& row : kept) {
    totalPictures_ += row.entry.pictureCount;
    rows_.Append(std::make_unique<PictureEntry>(std::move(row.entry)));
  }
  // Selection follows once all rows are back; moving the entries out of kept left their selected
  // flags intact.
  for (std::int32_t row = 0; row < rows_.Count(); ++row)
    if (kept[static_cast<std::size_t>(row)].selected) rows_.Select(row, true);
  events_.SelectionChanged();
  events_.FillStatusChanged();
}

void PictureList::MoveRow(std::int32_t from, std::int32_t to) {
  rows_.Move(from, to);
  events_.SelectionChanged();
}

// Each command visits the selected rows once, in an order chosen so that the rows not yet
// visited keep their indices (MoveBottom accounts for the rows it has already taken out).
void PictureList::MoveTop() {
  // Going to index 0 shifts only the rows before it, so later indices stay right. The selection
  // ends up reversed: rows 1 and 3 of A B C D give D B A C.
  const std::vector<std::int32_t> selected = SelectedRows(rows_);
  if (!selected.empty()) KeepForUndo();
  for (const std::int32_t row : selected) MoveRow(row, 0);
}

void PictureList::MoveUp() {
  const std::vector<std::int32_t> selected = SelectedRows(rows_);
  // With only row 0 selected nothing moves, and the earlier undo snapshot must survive.
  if (!selected.empty() && selected.back() > 0) KeepForUndo();
  for (const std::int32_t row : selected)
    if (row > 0) MoveRow(row, row - 1);
}

void PictureList::MoveDown() {
  const std::vector<std::int32_t> selected = SelectedRows(rows_);
  const std::int32_t last = rows_.Count() - 1;
  if (!selected.empty() && selected.front() < last) KeepForUndo();
  // Last row first: rows 1 and 2 of A B C D give A D B C. Going forwards, B would step to index 2
  // and then be moved again in place of C.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (*it < last) MoveRow(*it, *it + 1);
}

void PictureList::MoveBottom() {
  const std::vector<std::int32_t> selected = SelectedRows(rows_);
  if (!selected.empty()) KeepForUndo();
  std::int32_t moved = 0;
  // Each row already sent to the end pulls the rest up by one. Rows 0 and 2 of A B C D: A goes
  // first, then C is found at 1, giving B D A C.
  for (const std::int32_t row : selected) MoveRow(row - moved++, rows_.Count() - 1);
}

void PictureList::DeleteSelected() {
  const std::int32_t selected = SelectedCount();
  if (selected == 0) return;
  // The rows leave the list, never the disk; the question says so after its own words.
  const std::string question = selected == 1 ? std::string(
                                                   "Are you sure you want\nto delete this picture ?\n\n"
                                                   "It is removed from the list; the file itself is kept.")
                                             : album::FormatText(
                                                   "Are you sure you want\nto delete these %ld pictures ?\n\n"
                                                   "They are removed from the list; the files themselves are kept.",
                                                   static_cast<long>(selected));
  if (!prompter_.AskYesNo(album::QuestionId::DeletePictures, "Delete", question)) return;
  // Taken only after a yes, so declining leaves the earlier undo in place.
  KeepForUndo();
  std::int32_t next = 0;  // the first row after the last one removed, in the list without them
  for (std::int32_t row = 0; row < rows_.Count();) {
    if (!rows_.IsSelected(row)) {
      ++row;
      continue;
    }
    // The count is read while the row still exists. After the removal row is not advanced, because
    // the next row has slid into its index.
    totalPictures_ -= rows_.EntryAt(row).pictureCount;
    rows_.Remove(row);
    next = row;
  }
  // Deleting rows 1 and 3 of five leaves next at 2, the former row 4. When the last row went, the
  // new last row is selected instead.
  if (rows_.Count() > 0) rows_.Select(std::min(next, rows_.Count() - 1), true);
  events_.SelectionChanged();
  events_.FillStatusChanged();
}

void PictureList::ClearAll() {
  if (prompter_.AskYesNo(album::QuestionId::ClearPictureList, "Clearing Picture List",
                         "Are you sure you want to clear all pictures\nin the Pictures List ?"))
    ClearPictureList();
  // Sent after either answer. ClearPictureList raises no event itself, so anyone calling it
  // directly must announce the change.
  events_.FillStatusChanged();
}

bool PictureList::ClearPictureList() {
  // A cleared list cannot be brought back by Undo.
  undoRows_.reset();
  rows_.RemoveAll();
  totalPictures_ = 0;
  return true;
}

album::BuildItem PictureList::Row(std::int32_t row) const { return BuildItemOf(rows_.EntryAt(row)); }

void PictureList::SetPictureCount(std::int32_t row, std::int32_t count) {
  PictureEntry& entry = rows_.EntryAt(row);
  if (entry.pictureCount == count) return;
  // The counter follows, so deleting the row later takes off what it really holds.
  totalPictures_ += count - entry.pictureCount;
  entry.pictureCount = count;
  events_.FillStatusChanged();
}

album::FreeImageBitmap PictureList::PreparePreview(std::int32_t row) {
  // The preview works on a copy; what it learns reaches the row only through the checks in
  // ApplyPreviewRefresh.
  PictureEntry refreshed = rows_.EntryAt(row);
  album::FreeImageBitmap bitmap = PreparePreviewBitmap(refreshed, viewer_);
  ApplyPreviewRefresh(row, refreshed);
  return bitmap;
}

bool PictureList::ApplyPreviewRefresh(std::int32_t row, const PictureEntry& refreshed) {
  // The row may have moved or gone since the copy was made, so the index, path and format must
  // still match; otherwise nothing is changed and the result is false.
  if (row < 0 || row >= rows_.Count()) return false;
  PictureEntry& entry = rows_.EntryAt(row);
  if (entry.path != refreshed.path || entry.format != refreshed.format) return false;
  entry.width = refreshed.width;
  entry.height = refreshed.height;
  entry.bpp = refreshed.bpp;
  // Goes through SetPictureCount so that the total follows; writing the field directly would leave
  // it behind.
  SetPictureCount(row, refreshed.pictureCount);
  return true;
}

}  // namespace picturelist
