// The template "Tutorials": the tutorial object with one step object per entry of the
// tutorial texts' steps (text box, click area or blocking panel, pointer indicators) and
// the skip button. The match makes it under its camera when the tutorial runs.
#pragma once

#include "match_ui/tutorial_script.h"
#include "platform/resources.h"

namespace hd {

// Number of step objects the template makes: one per step.
inline constexpr int kTutorialSteps = kTutorialStepCount;

void RegisterTutorialTemplate(Templates& templates);

}  // namespace hd
