#include "HandheldPreview.h"

#include <QMetaObject>
#include <filesystem>

#include "BitmapImage.h"
#include "album/AlbumPictures.h"
#include "album/EveryCore.h"
#include "album/PictureLookahead.h"

namespace ui {

namespace {

// Enough for flicking between a few pictures and settings; each is 150 KB.
constexpr std::size_t kKept = 8;

class QuietObserver : public album::ConversionObserver {
 public:
  QuietObserver(const album::ConversionSettings& settings, bool autoRotate)
      : settings_(settings), autoRotate_(autoRotate) {}
  bool AutoRotate() override { return autoRotate_; }
  album::ConversionSettings Settings() override { return settings_; }

 private:
  album::ConversionSettings settings_;
  bool autoRotate_;
};

}  // namespace

HandheldPreview::HandheldPreview(QObject* parent) : QObject(parent) {
  // One picture at a time: only the last one asked for is wanted. Its rescales use every core.
  pool_.setMaxThreadCount(1);
}

HandheldPreview::~HandheldPreview() { Stop(); }

QImage HandheldPreview::Make(const Request& request) {
  QuietObserver observer(request.settings, request.autoRotate);
  const album::PreparedPicture prepared = album::PreparePicture(request.item, observer, album::EveryCore());
  if (!prepared.converted) return {};
  const album::FreeImageBitmap screen = album::RecordToBitmap(prepared.converted->record.data());
  return screen ? ImageOfBitmap(screen.get()) : QImage();
}

HandheldPreview::Key HandheldPreview::KeyOf(const Request& request) {
  Key key{request.item.path, request.item.format, request.item.allowLarge, 0, 0, request.settings, request.autoRotate};
  std::error_code ec;
  const std::filesystem::path file(request.item.path);
  key.size = std::filesystem::file_size(file, ec);
  if (ec) key.size = 0;
  const auto modified = std::filesystem::last_write_time(file, ec);
  key.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
  return key;
}

std::optional<QImage> HandheldPreview::Show(const Request& request) {
  const Key key = KeyOf(request);
  for (const auto& [keptKey, screen] : kept_)
    if (keptKey == key) {
      Forget();
      return screen;
    }
  if (pending_ == key || stopped_) return std::nullopt;  // on its way already

  Forget();
  pending_ = key;
  pool_.start([this, request, key, generation = generation_] {
    QImage screen = Make(request);
    // Queued: runs on this object's thread, and not at all once it is gone.
    QMetaObject::invokeMethod(
        this, [this, generation, key, screen = std::move(screen)] { Arrived(generation, key, screen); },
        Qt::QueuedConnection);
  });
  return std::nullopt;
}

void HandheldPreview::Forget() {
  ++generation_;
  pending_.reset();
  pool_.clear();  // one not started yet is not made at all
}

void HandheldPreview::Stop() {
  stopped_ = true;
  Forget();
  pool_.waitForDone();
}

void HandheldPreview::Arrived(std::uint64_t generation, const Key& key, const QImage& screen) {
  // A file that gave no record may give one later (put back, or allowed): that is not kept.
  if (!screen.isNull()) {
    kept_.emplace_front(key, screen);
    if (kept_.size() > kKept) kept_.pop_back();
  }
  if (generation != generation_) return;  // asked for by a selection that has gone
  pending_.reset();
  emit ready(screen);
}

}  // namespace ui
