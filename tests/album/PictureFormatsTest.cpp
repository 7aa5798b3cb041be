// The table of formats: FreeImage's formats as this machine's FreeImage has them, in its order,
// and entries whose columns agree with each other.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <set>
#include <string>

#include "album/base/FreeImageBitmap.h"
#include "album/picture/PictureFormats.h"

namespace {

using album::DecodedBy;
using album::HeaderReader;
using album::PictureFormat;

std::string Joined(const std::vector<std::string_view>& parts) {
  std::string joined;
  for (const std::string_view part : parts) joined += (joined.empty() ? "" : ",") + std::string(part);
  return joined;
}

// Each FreeImage format at the place of its number, with the extensions FreeImage lists (the
// file dialogs offer them) and its header-only reading as FreeImage has it (the reader process
// asks for that reading by the table): a FreeImage that changes either fails here.
TEST(PictureFormats, FreeImagesFormatsAsTheLibraryHasThem) {
  const album::FreeImageLibrary freeImage;
  const auto formats = album::PictureFormats();
  const int count = FreeImage_GetFIFCount();
  ASSERT_GE(formats.size(), static_cast<std::size_t>(count));
  for (int id = 0; id < count; ++id) {
    const auto fif = static_cast<FREE_IMAGE_FORMAT>(id);
    const PictureFormat& format = formats[static_cast<std::size_t>(id)];
    SCOPED_TRACE(FreeImage_GetFormatFromFIF(fif));
    EXPECT_EQ(format.id, id);
    EXPECT_EQ(format.decodedBy, DecodedBy::FreeImage);
    EXPECT_EQ(format.signature, album::SignatureCheck::FreeImage);
    EXPECT_EQ(album::FindPictureFormat(id), &format);
    const char* extensions = FreeImage_GetFIFExtensionList(fif);
    EXPECT_EQ(format.extensions, std::string_view(extensions ? extensions : ""));
    EXPECT_EQ(Joined(album::ExtensionsOf(format)), format.extensions);
    EXPECT_EQ(album::ReadsHere(format), FreeImage_FIFSupportsReading(fif) == TRUE);
    if (album::ReadsHere(format)) EXPECT_EQ(format.freeImageHeaderOnly, FreeImage_FIFSupportsNoPixels(fif) == TRUE);
  }
  // The rest are decoded by libraries of their own, numbered apart from FreeImage's.
  for (std::size_t at = static_cast<std::size_t>(count); at < formats.size(); ++at) {
    const PictureFormat& format = formats[at];
    SCOPED_TRACE(format.name ? format.name : "no name");
    EXPECT_NE(format.decodedBy, DecodedBy::FreeImage);
    EXPECT_NE(format.signature, album::SignatureCheck::FreeImage);
    EXPECT_GT(format.id, count);
    EXPECT_EQ(album::FindPictureFormat(format.id), &format);
    EXPECT_TRUE(album::ReadsHere(format));  // told apart by their decoders when they cannot
  }
}

// What one column says, the others must allow: a header of our own is one we have code for, a
// decoder's own header is read only for a format that decoder decodes, a measure or a flag of
// FreeImage's only for a format FreeImage decodes.
TEST(PictureFormats, ColumnsAgree) {
  std::set<std::int32_t> ids;
  std::set<std::string> names;
  for (const PictureFormat& format : album::PictureFormats()) {
    SCOPED_TRACE(format.id);
    EXPECT_TRUE(ids.insert(format.id).second);
    if (format.name) EXPECT_TRUE(names.insert(format.name).second) << format.name;
    EXPECT_FALSE(album::ExtensionsOf(format).empty());
    for (const std::string_view extension : album::ExtensionsOf(format))
      for (const char c : extension) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << extension;
    const bool ours = format.header == HeaderReader::Ours || format.header == HeaderReader::OursWhenPlain;
    EXPECT_EQ(ours, format.ownHeader != nullptr);
    const bool freeImage = format.decodedBy == DecodedBy::FreeImage;
    EXPECT_EQ(format.header == HeaderReader::Decoder, !freeImage);
    if (!freeImage) {
      EXPECT_TRUE(format.name);  // named in "cannot be read on this machine"
      EXPECT_FALSE(format.freeImageHeaderOnly);
      EXPECT_EQ(format.loadFlags, 0);
      EXPECT_FALSE(format.reducedDecode);
      EXPECT_EQ(format.shortRead, album::ShortRead::NotTold);
      EXPECT_EQ(format.measureExtent, nullptr);
    }
  }
}

TEST(PictureFormats, LookedUpByNumber) {
  const album::FreeImageLibrary freeImage;
  const struct {
    std::int32_t id;
    const char* name;  // null: none of its own
    const char* extensions;
  } cases[] = {{FIF_JPEG, "Jpeg", "jpg,jif,jpeg,jpe"},
               {FIF_PCX, nullptr, "pcx"},
               {album::kHeicFormat, "HEIC", "heic,heif,hif"},
               {album::kAvifFormat, "AVIF", "avif"},
               {album::kJxlFormat, "JPEG XL", "jxl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const PictureFormat* format = album::FindPictureFormat(c.id);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->name ? std::string(format->name) : "", c.name ? c.name : "");
    EXPECT_EQ(Joined(album::ExtensionsOf(*format)), c.extensions);
  }
  // An album (-1), a number FreeImage has not given out, one between the ranges.
  for (const std::int32_t none : {-1, FreeImage_GetFIFCount(), 1000, 1004})
    EXPECT_EQ(album::FindPictureFormat(none), nullptr) << none;
}

}  // namespace
