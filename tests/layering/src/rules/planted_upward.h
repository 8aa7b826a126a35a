#pragma once

#include "match/state.h"
