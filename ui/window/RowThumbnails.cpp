#include "ui/window/RowThumbnails.h"

#include <QMetaObject>
#include <algorithm>

#include "album/decode/PictureDecode.h"
#include "ui/window/BitmapImage.h"

namespace ui {

RowThumbnails::RowThumbnails(int side, Ready ready, QObject* parent)
    : QObject(parent), side_(side), ready_(std::move(ready)) {
  // The build converts on every core; thumbnails keep to one, below it.
  pool_.setMaxThreadCount(1);
}

RowThumbnails::~RowThumbnails() { Stop(); }

void RowThumbnails::Request(std::uint64_t serial, const std::string& path, int format) {
  if (stopped_) return;
  pool_.start([this, serial, path, format] {
    QImage thumbnail = Make(path, format, side_);
    if (thumbnail.isNull()) return;
    // Queued: runs on this object's thread, and not at all once it is gone.
    QMetaObject::invokeMethod(
        this, [this, serial, thumbnail = std::move(thumbnail)] { ready_(serial, thumbnail); }, Qt::QueuedConnection);
  });
}

void RowThumbnails::Stop() {
  stopped_ = true;
  pool_.clear();
  pool_.waitForDone();
}

QImage RowThumbnails::Make(const std::string& path, int format, int side) {
  // Through the one decoder, so a picture whose reader crashes or spins costs its thumbnail
  // only. A row's picture was taken into the list, large or not; a JPEG decodes straight at a
  // fraction of its size.
  const album::DecodedPicture loaded = album::DecodePicture(path, format, true, {.reducedTo = std::max(side, 1)});
  if (!loaded.ok()) return {};
  const album::FreeImageBitmap small(FreeImage_MakeThumbnail(loaded.bitmap.get(), side, TRUE));
  if (!small) return {};
  return ImageOfBitmap(small.get());
}

}  // namespace ui
