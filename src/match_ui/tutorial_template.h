// The template "Tutorials": the tutorial object with one step object per entry of the
// tutorial texts' steps (text box, click area or blocking panel, pointer indicators) and
// the skip button. The match makes it under its camera when the tutorial runs.
#pragma once

#include "platform/resources.h"

namespace hd {

// Number of step objects the template makes.
inline constexpr int kTutorialSteps = 19;

void RegisterTutorialTemplate(Templates& templates);

}  // namespace hd
