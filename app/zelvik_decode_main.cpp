// zelvik-decode: the picture reader process (album/decode/PictureReader.h). Started by the programs,
// not by people.
#include <unistd.h>

#include "album/reader/PictureReaderChild.h"
#include "app/ReaderAllocator.h"

// Ends at once when the socket closes: nothing is left to clean up in a process that goes.
int main(int argc, char** argv) { ::_exit(album::PictureReaderMain(argc, argv, TheReaderAllocator())); }
