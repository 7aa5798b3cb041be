// The web addresses the dialogs link to.
#pragma once

#include "album/base/ProjectInfo.h"

namespace ui {

// The project's home, where the viewer program and the builder can be had: set at build time
// (ZELVIK_PROJECT_URL), by default the README installed with the programs.
inline constexpr char kProjectAddress[] = ZELVIK_PROJECT_URL;
// The FreeImage project's public site.
inline constexpr char kFreeImageAddress[] = "https://freeimage.sourceforge.io/";

}  // namespace ui
