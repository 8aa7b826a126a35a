#pragma once
#include "frontend/draw.h"
