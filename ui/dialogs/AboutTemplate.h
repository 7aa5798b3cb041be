// Template 100: the About box, every control in template (tab) order.
#pragma once

#include "ui/layout/DialogTemplate.h"

namespace ui {

const DialogTemplate& AboutTemplate();

}  // namespace ui
