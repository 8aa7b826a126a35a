#pragma once
#include <vector>
#include "rules/planted_upward.h"
#include "platform/node.h"
// #include "app/commented_out.h"
#include <nlohmann/json.hpp>
#include <sys/types.h>
#include <cstdint>
