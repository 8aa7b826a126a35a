#pragma once
#include "app/start.h"
#include "services/above.h"
