// What zelvik-decode's own allocator tells the reader (album/reader/PictureReaderChild.h). Linking
// ReaderAllocator.cpp replaces malloc and its kin for the whole program: zelvik-decode only.
#pragma once

#include "album/reader/PictureReaderChild.h"

album::ReaderAllocator TheReaderAllocator();
