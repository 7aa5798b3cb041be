#include "album/picture/PictureFormats.h"

#include <FreeImage.h>

#include <algorithm>

#include "album/picture/JpegHeader.h"

namespace album {

namespace {

using enum HeaderReader;
using enum ShortRead;

// FreeImage has one reader for every PNM form, plain or raw, whatever the number says.
constexpr PictureFormat Pnm(std::int32_t id, std::string_view extensions) {
  return {.id = id,
          .extensions = extensions,
          .freeImageHeaderOnly = true,
          .shortRead = DamageWhenBinary,
          .measureExtent = MeasurePnm};
}

// The names are the texts the list has always shown. The extensions are FreeImage's own lists
// (PictureFormatsTest holds them to the library's), which the file dialogs offer. Our own code
// reads the headers of JPEG (libjpeg reads a whole progressive file before it tells the size),
// of the plain PNGs (the common kinds, without a trip to the reader) and of DDS, GIF, IFF, WBMP and
// SGI, whose readers allocate (and fill) whatever the header claims before anything else.
constexpr PictureFormat kFormats[] = {
    {.id = FIF_BMP, .name = "Windows BMP", .extensions = "bmp", .freeImageHeaderOnly = true, .shortRead = Damage},
    {.id = FIF_ICO, .name = "Icon", .extensions = "ico", .freeImageHeaderOnly = true, .shortRead = Damage},
    {.id = FIF_JPEG,
     .name = "Jpeg",
     .extensions = "jpg,jif,jpeg,jpe",
     .header = Ours,
     .ownHeader = ReadJpegSize,
     .freeImageHeaderOnly = true,
     .loadFlags = JPEG_EXIFROTATE,  // upright by its Exif orientation
     .reducedDecode = true},
    {.id = FIF_JNG, .extensions = "jng", .freeImageHeaderOnly = true},
    {.id = FIF_KOALA, .extensions = "koa", .measureExtent = MeasureKoala},
    {.id = FIF_IFF, .extensions = "iff,lbm", .header = Ours, .ownHeader = ReadIffSize, .measureExtent = MeasureIff},
    {.id = FIF_MNG, .extensions = "mng"},
    Pnm(FIF_PBM, "pbm"),
    Pnm(FIF_PBMRAW, "pbm"),
    {.id = FIF_PCD, .extensions = "pcd", .freeImageHeaderOnly = true},
    {.id = FIF_PCX, .extensions = "pcx", .freeImageHeaderOnly = true, .measureExtent = MeasurePcx},
    Pnm(FIF_PGM, "pgm"),
    Pnm(FIF_PGMRAW, "pgm"),
    {.id = FIF_PNG,
     .name = "PNG",
     .extensions = "png",
     .header = OursWhenPlain,
     .ownHeader = ReadPlainPngSize,
     .freeImageHeaderOnly = true},
    Pnm(FIF_PPM, "ppm"),
    Pnm(FIF_PPMRAW, "ppm"),
    {.id = FIF_RAS, .extensions = "ras", .freeImageHeaderOnly = true, .shortRead = Damage},
    {.id = FIF_TARGA,
     .name = "Targa",
     .extensions = "tga,targa",
     .freeImageHeaderOnly = true,
     .shortRead = DamageUnlessRunLength},
    {.id = FIF_TIFF, .name = "Tiff", .extensions = "tif,tiff", .freeImageHeaderOnly = true},
    {.id = FIF_WBMP,
     .extensions = "wap,wbmp,wbm",
     .header = Ours,
     .ownHeader = ReadWbmpSize,
     .measureExtent = MeasureWbmp},
    {.id = FIF_PSD, .name = "PhotoShop", .extensions = "psd,psb", .freeImageHeaderOnly = true, .shortRead = Damage},
    {.id = FIF_CUT, .extensions = "cut", .freeImageHeaderOnly = true},
    {.id = FIF_XBM, .extensions = "xbm"},
    {.id = FIF_XPM, .extensions = "xpm", .freeImageHeaderOnly = true},
    {.id = FIF_DDS,
     .name = "DirectX Surface",
     .extensions = "dds",
     .header = Ours,
     .ownHeader = ReadDdsSize,
     .shortRead = Damage},
    {.id = FIF_GIF, .name = "Gif", .extensions = "gif", .header = Ours, .ownHeader = ReadGifSize},
    {.id = FIF_HDR, .extensions = "hdr", .freeImageHeaderOnly = true},
    {.id = FIF_FAXG3, .extensions = "g3"},
    {.id = FIF_SGI, .extensions = "sgi,rgb,rgba,bw", .header = Ours, .ownHeader = ReadSgiSize, .shortRead = Damage},
    {.id = FIF_EXR, .extensions = "exr", .freeImageHeaderOnly = true},
    {.id = FIF_J2K, .extensions = "j2k,j2c"},
    {.id = FIF_JP2, .extensions = "jp2"},
    {.id = FIF_PFM, .extensions = "pfm", .freeImageHeaderOnly = true},
    {.id = FIF_PICT, .extensions = "pct,pict,pic"},
    {.id = FIF_RAW,
     .extensions =
         "3fr,arw,bay,bmq,cap,cine,cr2,crw,cs1,dc2,dcr,drf,dsc,dng,erf,fff,ia,iiq,k25,kc2,kdc,mdc,mef,mos,mrw,"
         "nef,nrw,orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwl,rwz,sr2,srf,srw,sti,x3f",
     .freeImageHeaderOnly = true},
    {.id = FIF_WEBP, .extensions = "webp", .freeImageHeaderOnly = true},
    {.id = FIF_JXR, .extensions = "jxr,wdp,hdp", .freeImageHeaderOnly = true},
    // Told by their content only: a name alone never makes a file one of these.
    {.id = kHeicFormat,
     .name = "HEIC",
     .extensions = "heic,heif,hif",
     .signature = SignatureCheck::HeifBrands,
     .header = Decoder,
     .decodedBy = DecodedBy::Libheif},
    {.id = kAvifFormat,
     .name = "AVIF",
     .extensions = "avif",
     .signature = SignatureCheck::HeifBrands,
     .header = Decoder,
     .decodedBy = DecodedBy::Libheif},
    {.id = kJxlFormat,
     .name = "JPEG XL",
     .extensions = "jxl",
     .signature = SignatureCheck::JxlSignature,
     .header = Decoder,
     .decodedBy = DecodedBy::Libjxl},
};

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

const PictureFormat* FindPictureFormat(std::int32_t id) {
  const auto found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                  [id](const PictureFormat& format) { return format.id == id; });
  return found == std::end(kFormats) ? nullptr : found;
}

std::vector<std::string_view> ExtensionsOf(const PictureFormat& format) {
  std::vector<std::string_view> extensions;
  for (std::string_view rest = format.extensions; !rest.empty();) {
    const std::size_t comma = std::min(rest.find(','), rest.size());
    if (comma > 0) extensions.push_back(rest.substr(0, comma));
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  return extensions;
}

bool ReadsHere(const PictureFormat& format) {
  return format.decodedBy != DecodedBy::FreeImage ||
         FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format.id));
}

}  // namespace album
