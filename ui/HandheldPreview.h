// A picture as the album will show it on the handheld: the very record a build writes, made by
// the build's own decode and conversion on a thread of its own, so that the window stays
// responsive. The last few are kept, each for one file as it is now (size and modification
// time), one set of conversion settings and one auto-rotate choice.
#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "album/AlbumBuild.h"
#include "album/ConversionSettings.h"

namespace ui {

class HandheldPreview : public QObject {
  Q_OBJECT
 public:
  struct Request {
    album::BuildItem item;  // the row as the build reads it
    album::ConversionSettings settings;
    bool autoRotate = true;
  };

  explicit HandheldPreview(QObject* parent = nullptr);
  ~HandheldPreview() override;  // waits for the conversion running

  // The record as a 240x160 picture when it was made before for this request; otherwise it is
  // made (unless it is being made already) and nothing is given now: `ready` brings it, unless
  // another request or Forget comes first. A request replaces the one before: a result that
  // arrives for an earlier one is kept for later but not given.
  std::optional<QImage> Show(const Request& request);
  // The picture asked for last is no longer wanted (the selection changed).
  void Forget();
  // Waits for the conversion running and makes no more (FreeImage is about to shut down).
  void Stop();

  // The record of a row as a 240x160 picture (32 bits, top row first); null when the row gives
  // no record. Runs the whole conversion on the calling thread.
  static QImage Make(const Request& request);

 signals:
  // The picture of the last request; null when its file gives no record (gone, not a picture).
  void ready(const QImage& screen);

 private:
  struct Key {
    std::string path;
    std::int32_t format = 0;
    bool allowLarge = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // the file's modification time, in its clock's ticks
    album::ConversionSettings settings;
    bool autoRotate = true;
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(const Request& request);
  void Arrived(std::uint64_t generation, const Key& key, const QImage& screen);

  QThreadPool pool_;
  std::deque<std::pair<Key, QImage>> kept_;  // the most recent first
  std::optional<Key> pending_;               // asked for last and being made
  std::uint64_t generation_ = 0;             // counts requests and Forget calls
  bool stopped_ = false;
};

}  // namespace ui
