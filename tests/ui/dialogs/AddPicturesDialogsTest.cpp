// The filter of "Add Pictures...": every extension of the formats read here, once.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QStringList>

#include "album/base/FreeImageBitmap.h"
#include "ui/dialogs/AddPicturesDialogs.h"

namespace {

// The patterns as FreeImage lists the extensions of the formats it reads (each once: plain and
// raw PBM share theirs), then those of HEIC, AVIF and JPEG XL: the filter's text is exactly
// that, whatever table it is built from.
TEST(AddPicturesDialogs, FilterOffersEveryExtensionReadHere) {
  const album::FreeImageLibrary freeImage;
  QStringList patterns;
  for (int id = 0; id < FreeImage_GetFIFCount(); ++id) {
    const auto fif = static_cast<FREE_IMAGE_FORMAT>(id);
    if (!FreeImage_FIFSupportsReading(fif)) continue;
    for (const QString& extension : QString::fromLatin1(FreeImage_GetFIFExtensionList(fif)).split(u','))
      if (!patterns.contains(QStringLiteral("*.") + extension)) patterns << QStringLiteral("*.") + extension;
  }
  patterns << QStringLiteral("*.heic") << QStringLiteral("*.heif") << QStringLiteral("*.hif")
           << QStringLiteral("*.avif") << QStringLiteral("*.jxl");
  const QString pictures = patterns.join(u' ');
  EXPECT_EQ(ui::PictureFileFilter().toStdString(), ("Pictures and Albums (" + pictures + " *.gba);;Pictures (" +
                                                    pictures + ");;Zelvik Albums for GBA (*.gba);;All Files (*)")
                                                       .toStdString());
}

}  // namespace
