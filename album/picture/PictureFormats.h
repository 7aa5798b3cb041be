// The picture formats, one entry each, and what sets each apart: how it is told from its first
// bytes, who reads its header, where it is decoded, how a file cut short is told, its name as
// a person sees it and its file name extensions. The probe, the decoder, the reader process,
// the file dialogs and the fuzzers' seeds read this table instead of lists of their own; the
// decoders named here by an enum find their entries themselves. FreeImage's formats keep their
// FREE_IMAGE_FORMAT numbers, in FreeImage's order; HEIC, AVIF and JPEG XL, which their own
// libraries read, have numbers of ours far above them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "album/picture/ClaimedSize.h"
#include "album/picture/PictureExtent.h"

namespace album {

inline constexpr std::int32_t kHeicFormat = 1001;  // HEIF holding HEVC (or any coding but AV1)
inline constexpr std::int32_t kAvifFormat = 1002;  // HEIF holding AV1
inline constexpr std::int32_t kJxlFormat = 1003;

// What tells the format from the file's first bytes.
enum class SignatureCheck : std::uint8_t {
  FreeImage,     // FreeImage's readers, each by its own check (by the file's name when none claims it)
  HeifBrands,    // the 'ftyp' box and its brands, by libheif: AV1 ones make it AVIF, the rest HEIC
  JxlSignature,  // libjxl's signature check: a bare code stream or the container
};

// What reads the size, when a file is added and again before it is decoded.
enum class HeaderReader : std::uint8_t {
  Ours,           // our own code, in the program (ownHeader): a header it cannot read is unreadable
  OursWhenPlain,  // our own code for the common kinds (ownHeader), the reader process for the rest
  Reader,         // the reader process: FreeImage's header-only reading where it has one, else the decode
  Decoder,        // the format's own decoder, in the program: libheif's boxes, libjxl's basic header
};

// What decodes the pixels, always in the reader process.
enum class DecodedBy : std::uint8_t {
  FreeImage,
  Libheif,
  Libjxl,
};

// Whether the reader reading fewer bytes than it asked for means the file was cut.
enum class ShortRead : std::uint8_t {
  NotTold,                // no: the reader reads ahead and reads short at every end (JPEG's decoder
                          // says so itself)
  Damage,                 // yes: the reader asks for exactly the bytes its header promised
  DamageWhenBinary,       // PNM: yes for the binary forms (P4 to P6); the text forms read a number to its end
  DamageUnlessRunLength,  // TGA: yes unless run-length coded
};

struct PictureFormat {
  std::int32_t id = -1;
  const char* name = nullptr;   // shown for its pictures (the list's Type, messages); null: none of its own
  std::string_view extensions;  // lower case, comma separated as FreeImage lists them: "jpg,jif,jpeg,jpe"
  SignatureCheck signature = SignatureCheck::FreeImage;
  HeaderReader header = HeaderReader::Reader;
  std::optional<ClaimedSize> (*ownHeader)(std::FILE* file) = nullptr;  // Ours, OursWhenPlain
  // FreeImage's reader can stop after the header (FIF_LOAD_NOPIXELS): in the reader process, a
  // size the program could not read is read so before any pixel.
  bool freeImageHeaderOnly = false;
  DecodedBy decodedBy = DecodedBy::FreeImage;
  int loadFlags = 0;  // FreeImage's, for every decode of the format
  // FreeImage's reader decodes at 1/2, 1/4 or 1/8 of the size when the flags ask for a smaller
  // one (JPEG, by its decoder's own scaling).
  bool reducedDecode = false;
  ShortRead shortRead = ShortRead::NotTold;
  // Our own measure of the bytes the header promises, for readers that take a cut or garbled
  // file without a word (PictureExtent.h); null: none.
  PictureExtent (*measureExtent)(std::FILE* file, std::uint64_t& needed) = nullptr;
};

// Every format: FreeImage's in the order of their numbers, then the others.
std::span<const PictureFormat> PictureFormats();

// The format with this number; null for none (an album, -1, is none).
const PictureFormat* FindPictureFormat(std::int32_t id);

// The extensions one by one: "jpg", "jif", ...
std::vector<std::string_view> ExtensionsOf(const PictureFormat& format);

// Whether pictures of the format are read on this machine: FreeImage's as its build has their
// reader; the others always, their decoders telling what they cannot read.
bool ReadsHere(const PictureFormat& format);

}  // namespace album
