// Template 102: the album builder window, every control in template (tab) order.
#pragma once

#include <array>
#include <span>
#include <utility>

#include "ui/layout/DialogTemplate.h"

namespace ui {

const DialogTemplate& AlbumBuilderTemplate();

// The controls that take the focus, in tab order.
std::span<const int> AlbumBuilderTabOrder();

struct ControlToolTip {
  int id;
  const char* text;
};
// The images of the Top, Up, Del, Down and Bottom buttons: {button id, bitmap id}.
extern const std::array<std::pair<int, int>, 5> kAlbumBuilderButtonImages;

// The window's tooltips, by control id: the twelve of its design, then those of the controls
// added to it.
std::span<const ControlToolTip> AlbumBuilderToolTips();

}  // namespace ui
