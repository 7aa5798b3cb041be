// The picture reader process's side of PictureReader.h, run by the program zelvik-decode.
#pragma once

namespace album {

// The reader's side: `zelvik-decode header|picture FORMAT FLAGS MEMORY_BYTES CPU_SECONDS`, the
// picture open on descriptor 3, the memory file for the answer on descriptor 4.
// allocationFailed tells whether an allocation was refused since the start.
int PictureReaderMain(int argc, char** argv, bool (*allocationFailed)());

}  // namespace album
