// One localised string of a text document.
#pragma once

#include <string>

namespace hd {

struct LocalizationText {
    std::string text;  // in the language chosen at load time; empty when the document has none
};

}  // namespace hd
