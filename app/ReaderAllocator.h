// What zelvik-decode's own allocator tells the reader (album/PictureReaderChild.h). Linking
// ReaderAllocator.cpp replaces malloc and its kin for the whole program: zelvik-decode only.
#pragma once

#include "album/PictureReaderChild.h"

album::ReaderAllocator TheReaderAllocator();
