// The selected row's preview, made on a thread of its own by the engine's functions so that the
// window stays responsive: the picture (or an album's thumbnails) scaled into the preview area,
// or the very record a build writes for it, as the handheld shows it. The last few are kept,
// each for one file as it is now (size and modification time) and what was asked of it.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QThreadPool>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "album/convert/ConversionSettings.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureEntry.h"

namespace ui {

enum class PreviewKind {
  Picture,  // the picture itself, or an album's thumbnail sheet, scaled into the area
  Screen,   // the 240x160 record the build writes
};

struct PreviewRequest {
  PreviewKind kind = PreviewKind::Picture;
  picturelist::PictureEntry entry;  // the row as the list holds it now
  // Picture: the area it is scaled into, and the viewer an album's thumbnails are read with
  // (kept by the caller until Stop).
  QSize area;
  const album::ViewerImage* viewer = nullptr;
  // Screen: how the build converts it.
  album::ConversionSettings settings;
  bool autoRotate = true;
};

struct PreviewResult {
  PreviewKind kind = PreviewKind::Picture;
  bool made = false;  // false when the file gives none now (gone, not a picture)
  // Picture: scaled to the placement's size (null when a side came out 0, leaving the area
  // black); Screen: the record as a 240x160 picture, top row first.
  QImage image;
  QRect placement;  // Picture: where in the area
  // Picture: the entry refreshed from its file (size, depth, an album's count).
  picturelist::PictureEntry entry;
};

class PreviewWorker : public QObject {
  Q_OBJECT
 public:
  explicit PreviewWorker(QObject* parent = nullptr);
  ~PreviewWorker() override;  // waits for the preview being made

  // The preview when it was made before for this request; otherwise it is made (unless it is
  // being made already) and nothing is given now: `ready` brings it, unless another request or
  // Forget comes first. A request replaces the one before: a result that arrives for an
  // earlier one is kept for later but not given.
  std::optional<PreviewResult> Show(const PreviewRequest& request);
  // The preview asked for last is no longer wanted (the selection changed).
  void Forget();
  // Waits for the preview being made and makes no more (FreeImage is about to shut down).
  void Stop();

  // Runs the whole preview on the calling thread.
  static PreviewResult Make(const PreviewRequest& request);

  // Runs on the worker's thread before each preview is made, for tests that hold the worker
  // there to see what the window does meanwhile. Applies to requests made after it is set.
  void SetBeforeMaking(std::function<void()> hook) { beforeMaking_ = std::move(hook); }

 signals:
  // The preview of the last request.
  void ready(const ui::PreviewResult& result);

 private:
  struct Key {
    PreviewKind kind = PreviewKind::Picture;
    std::string path;
    std::int32_t format = 0;
    bool allowLarge = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;           // the file's modification time, in its clock's ticks
    QSize area;                          // Picture only
    album::ConversionSettings settings;  // Screen only
    bool autoRotate = true;              // Screen only
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(const PreviewRequest& request);
  void Arrived(std::uint64_t generation, const Key& key, const PreviewResult& result);

  QThreadPool pool_;
  std::deque<std::pair<Key, PreviewResult>> kept_;  // the most recent first
  std::optional<Key> pending_;                      // asked for last and being made
  std::uint64_t generation_ = 0;                    // counts requests and Forget calls
  bool stopped_ = false;
  std::function<void()> beforeMaking_;
};

}  // namespace ui
