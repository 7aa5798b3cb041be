#include "RowThumbnails.h"

#include <QMetaObject>
#include <algorithm>

#include "BitmapImage.h"
#include "album/FreeImageBitmap.h"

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
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
  // A JPEG can be decoded at a fraction of its size straight away (the size goes in the flags'
  // upper half); other formats load whole.
  const int flags = fif == FIF_JPEG ? (std::clamp(side, 1, 0xFFFF) << 16) : 0;
  const album::FreeImageBitmap loaded(FreeImage_Load(fif, path.c_str(), flags));
  if (!loaded) return {};
  const album::FreeImageBitmap small(FreeImage_MakeThumbnail(loaded.get(), side, TRUE));
  if (!small) return {};
  return ImageOfBitmap(small.get());
}

}  // namespace ui
