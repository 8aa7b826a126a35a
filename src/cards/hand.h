// The hand encoding every card carries: {rank, high} (defined in the rules layer).
#pragma once

#include "rules/hand_encoding.h"
