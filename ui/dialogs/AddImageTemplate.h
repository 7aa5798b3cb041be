// Template 129: the build progress window, every control in template (tab) order.
#pragma once

#include "ui/layout/DialogTemplate.h"

namespace ui {

inline constexpr int kProgressCancelId = 2;  // the dialog's cancel command

const DialogTemplate& AddImageTemplate();

}  // namespace ui
