#pragma once
#include "platform/node.h"
#include "frontend/other.h"
#include "rules/own.h"
