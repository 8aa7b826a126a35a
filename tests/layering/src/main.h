#pragma once
#include "app/start.h"
#include "frontend/draw.h"
