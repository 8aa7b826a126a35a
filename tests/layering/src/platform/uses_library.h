#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
