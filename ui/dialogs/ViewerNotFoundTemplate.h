// Template 130: the viewer-not-found box, every control in template (tab) order.
#pragma once

#include "ui/layout/DialogTemplate.h"

namespace ui {

const DialogTemplate& ViewerNotFoundTemplate();

}  // namespace ui
