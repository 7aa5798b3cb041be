// Reading one picture, as the picture reader does it: FreeImage's readers or the newer
// formats' decoders, the picture laid over black, the reply's texts. The reader process runs
// it for the native programs, the web engine's decoding worker in its own module.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "FileIO.h"
#include "FreeImageBitmap.h"
#include "PictureReaderReply.h"

namespace album {

// One picture (or its header) from the file; the decoder's complaints are added to messages,
// NotReadableHere and the notes of a fine file go into the reply.
FreeImageBitmap DecodeOne(ReadFile& read, std::int32_t format, int flags, bool headerOnly, ReaderReply& reply,
                          std::string& messages);

// The picture over black where it is fully transparent (see the definition).
FreeImageBitmap LayOverBlack(FreeImageBitmap bitmap);

// Whether a short read of this format's file means the file was cut.
bool ReadsExactly(std::int32_t format, std::FILE* file);

// The text, cut to fit, NUL-terminated, into one of the reply's fields.
void CopyText(const std::string& text, char (&into)[kReaderTextBytes]);

}  // namespace album
