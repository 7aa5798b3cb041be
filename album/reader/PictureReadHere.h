// Reading one picture, as the picture reader does it: FreeImage's readers or the newer
// formats' decoders, the picture laid over black, the reply's texts. The reader process runs
// it for the native programs, the web engine's decoding worker in its own module.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "album/base/FreeImageBitmap.h"
#include "album/files/FileIO.h"
#include "album/readerlink/PictureReaderReply.h"

namespace album {

// What reading one picture gave: the reply as the reader sends it (its damage text aside) and,
// when decoded, the picture at 8 bits a channel, not yet laid over black.
struct PictureReadHere {
  ReaderReply reply;
  FreeImageBitmap bitmap;
};

// Reads the picture (or, in header mode, its size) in file as the order asks: a file cut short
// padded to what its header promises, the size rules held before a pixel is decoded where the
// header tells the size and again after, the decode, the depth brought to 8 bits. Complaints of
// the decoders and of the file are added to messages. Unreadable also covers a decoder that ran
// out of memory without saying so: the caller's allocator knows.
PictureReadHere ReadPictureHere(std::FILE* file, const ReaderOrder& order, std::string& messages);

// The picture over black where it is fully transparent (see the definition).
FreeImageBitmap LayOverBlack(FreeImageBitmap bitmap);

// The text, cut to fit, NUL-terminated, into one of the reply's fields.
void CopyText(const std::string& text, char (&into)[kReaderTextBytes]);

}  // namespace album
