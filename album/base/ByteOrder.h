// Little-endian integers as the album stores them: the functions of formats/LittleEndian.h,
// which the viewer shares, in the engine's namespace.
#pragma once

#include "formats/LittleEndian.h"

namespace album {

using ::ReadLittleEndian16;
using ::ReadLittleEndian32;
using ::WriteLittleEndian16;
using ::WriteLittleEndian32;

}  // namespace album
