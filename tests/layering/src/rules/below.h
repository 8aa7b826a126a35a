#pragma once
#include "platform/plain.h"
#include "platform/uses_library.h"
#include "platform/missing.h"
