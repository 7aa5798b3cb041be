// The web addresses the dialogs link to.
#pragma once

namespace ui {

// The project's site, where the viewer program and the builder can be downloaded.
inline constexpr char kProjectAddress[] = "https://zelvik.example.org/";
// The FreeImage project's public site.
inline constexpr char kFreeImageAddress[] = "https://freeimage.sourceforge.io/";

}  // namespace ui
