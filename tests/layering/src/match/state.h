#pragma once
#include "rules/own.h"
#include "platform/node.h"
#include "profile/allowed.h"
#include "opponent/above.h"
  #  include "match_ui/spaced.h"
#include <nlohmann/json.hpp>
