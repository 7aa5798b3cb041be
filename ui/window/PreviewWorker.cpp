#include "ui/window/PreviewWorker.h"

#include <QMetaObject>
#include <algorithm>
#include <filesystem>

#include "album/base/EveryCore.h"
#include "album/build/PictureLookahead.h"
#include "album/format/AlbumPictures.h"
#include "picturelist/SelectionPreview.h"
#include "ui/window/BitmapImage.h"

namespace ui {

namespace {

// Enough for flicking between a few pictures and settings; each is 150 to 300 KB.
constexpr std::size_t kKept = 8;

QImage MakeScreen(const PreviewRequest& request) {
  album::FixedChoices observer(request.autoRotate, request.settings);
  const album::PreparedPicture prepared =
      album::PreparePicture(picturelist::BuildItemOf(request.entry), observer, album::EveryCore());
  if (!prepared.converted) return {};
  const album::FreeImageBitmap screen = album::RecordToBitmap(prepared.converted->record.data());
  return screen ? ImageOfBitmap(screen.get()) : QImage();
}

}  // namespace

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent) {
  // One preview at a time: only the last one asked for is wanted. Its rescales use every core.
  pool_.setMaxThreadCount(1);
}

PreviewWorker::~PreviewWorker() { Stop(); }

PreviewResult PreviewWorker::Make(const PreviewRequest& request) {
  PreviewResult result{request.kind, false, {}, {}, request.entry};
  if (request.kind == PreviewKind::Screen) {
    result.image = MakeScreen(request);
    result.made = !result.image.isNull();
    return result;
  }
  if (!request.viewer) return result;
  // A large JPEG is decoded only as large as the area needs: a fraction of the work.
  const album::FreeImageBitmap prepared = picturelist::PreparePreviewBitmap(
      result.entry, *request.viewer, std::max(request.area.width(), request.area.height()));
  if (!prepared) return result;
  const picturelist::ScaledPreview scaled =
      picturelist::ScalePreview(prepared.get(), request.area.width(), request.area.height());
  const picturelist::PreviewPlacement& at = scaled.placement;
  result.made = true;
  result.image = scaled.bitmap ? ToImage(scaled.bitmap.get()) : QImage();
  result.placement = QRect(at.x, at.y, at.width, at.height);
  return result;
}

PreviewWorker::Key PreviewWorker::KeyOf(const PreviewRequest& request) {
  const picturelist::PictureEntry& entry = request.entry;
  Key key{request.kind, entry.path, entry.format, entry.allowLarge, 0, 0, {}, {}, true};
  if (request.kind == PreviewKind::Picture) {
    key.area = request.area;
  } else {
    key.settings = request.settings;
    key.autoRotate = request.autoRotate;
  }
  std::error_code ec;
  const std::filesystem::path& file = entry.path;
  key.size = std::filesystem::file_size(file, ec);
  if (ec) key.size = 0;
  const auto modified = std::filesystem::last_write_time(file, ec);
  key.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
  return key;
}

std::optional<PreviewResult> PreviewWorker::Show(const PreviewRequest& request) {
  const Key key = KeyOf(request);
  for (const auto& [keptKey, result] : kept_)
    if (keptKey == key) {
      Forget();
      return result;
    }
  if (pending_ == key || stopped_) return std::nullopt;  // on its way already

  Forget();
  pending_ = key;
  pool_.start([this, request, key, generation = generation_, hook = beforeMaking_] {
    if (hook) hook();
    PreviewResult result = Make(request);
    // Queued: runs on this object's thread, and not at all once it is gone.
    QMetaObject::invokeMethod(
        this, [this, generation, key, result = std::move(result)] { Arrived(generation, key, result); },
        Qt::QueuedConnection);
  });
  return std::nullopt;
}

void PreviewWorker::Forget() {
  ++generation_;
  pending_.reset();
  pool_.clear();  // one not started yet is not made at all
}

void PreviewWorker::Stop() {
  stopped_ = true;
  Forget();
  pool_.waitForDone();
}

void PreviewWorker::Arrived(std::uint64_t generation, const Key& key, const PreviewResult& result) {
  // A file that gave nothing may give it later (put back, or allowed): that is not kept.
  if (result.made) {
    kept_.emplace_front(key, result);
    if (kept_.size() > kKept) kept_.pop_back();
  }
  if (generation != generation_) return;  // asked for by a selection that has gone
  pending_.reset();
  emit ready(result);
}

}  // namespace ui
