// The web addresses the dialogs link to.
#pragma once

#include <QString>

namespace ui {

// The project's site, where the viewer program and the builder can be downloaded.
inline QString ProjectAddress() { return QStringLiteral("https://zelvik.example.org/"); }
// The FreeImage project's public site.
inline QString FreeImageAddress() { return QStringLiteral("https://freeimage.sourceforge.io/"); }

}  // namespace ui
