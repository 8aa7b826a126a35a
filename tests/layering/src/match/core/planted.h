#pragma once
#include "rules/own.h"
#include "match/core/planted.h"
#include "platform/random.h"
#include "platform/node.h"
#include "match/state.h"
