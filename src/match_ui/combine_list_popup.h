// The combination list ("CombineList"), opened by the match's "?" button: every hand a
// combination can make, one row each, with its rank badge, its name and what it is, an
// example of its cards and the gold its combination costs.
#pragma once

#include <vector>

#include "platform/node.h"

namespace hd {

class AppContext;
class Label;

class CombineListPopup final : public Behaviour {
public:
    CombineListPopup() { SetWantsUpdate(false); }
    Label* txt_Title = nullptr;
    std::vector<Label*> txt_Names;  // one per hand, Pair first

    void Start() override { SetStrings(); }
    // Title and one text per row (row i: the entry after the title plus i).
    void SetStrings();
    // Closes the list; the running tutorial goes on (or shows its step again).
    void ClosePopup();
};

// Builds the popup (hidden) under `parent` at widget depth `depth` and up.
Node& BuildCombineListPopup(Node& parent, AppContext& context, int depth);

}  // namespace hd
