#pragma once
#include "platform/random.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "profile/stored.h"
#include "match/core/planted.h"
