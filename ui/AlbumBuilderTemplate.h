// Template 102: the album builder window, every control in template (tab) order.
#pragma once

#include "DialogTemplate.h"

namespace ui {

const DialogTemplate& AlbumBuilderTemplate();

}  // namespace ui
