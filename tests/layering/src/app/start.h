#pragma once
#include "match/state.h"
#include "frontend/draw.h"
