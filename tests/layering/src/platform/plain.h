#pragma once
#include <cstddef>
#include <string_view>
