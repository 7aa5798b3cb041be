// Template 129: the build progress window, every control in template (tab) order.
#pragma once

#include "ui/layout/DialogTemplate.h"

namespace ui {

const DialogTemplate& BuildProgressTemplate();

}  // namespace ui
