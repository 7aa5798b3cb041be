// Template 129: the build progress window, every control in template (tab) order.
#pragma once

#include "DialogTemplate.h"

namespace ui {

const DialogTemplate& AddImageTemplate();

}  // namespace ui
