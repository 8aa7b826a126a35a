#pragma once
#include <vector>
#include "rules/planted_upward.h"
#include "platform/node.h"
// #include "app/commented_out.h"
