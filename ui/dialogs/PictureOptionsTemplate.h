// Template 132: the picture options dialog, every control in template (tab) order.
#pragma once

#include "ui/layout/DialogTemplate.h"

namespace ui {

const DialogTemplate& PictureOptionsTemplate();

}  // namespace ui
