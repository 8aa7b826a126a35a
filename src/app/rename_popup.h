// The rename popup ("RenamePopup"): a title, a subtitle, the input field "txt_writename",
// the name to be taken ("txt_Name", cleaned as it will be stored), the confirm button and
// a close button. The lobby opens it by itself while the profile's name is incomplete
// (fewer than two characters), with the close button hidden and the back key kept from
// closing it, so a first name is asked for at once; opened over a complete name it can
// be closed without a change.
#pragma once

#include <functional>
#include <string_view>

#include "platform/node.h"
#include "platform/widgets.h"

namespace hd {

class RenamePopup : public Behaviour {
public:
    RenamePopup() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }

    // ---- scene references (set by the builder) ---------------------------------------------
    Label* txt_Title = nullptr;
    Label* txt_SubTitle = nullptr;
    Label* txt_Confirm = nullptr;
    Label* txt_Name = nullptr;
    InputField* txt_writename = nullptr;
    Node* btn_Confirm = nullptr;
    Node* RenamePopup_Close = nullptr;  // the close button
    // Called after a new name was taken and saved (the lobby shows it).
    std::function<void()> onRenamed;

    // Whether the popup may be left without a new name: only over a complete stored name.
    static bool MayClose(std::string_view storedName);

    // Texts; the field and txt_Name start from the stored name.
    void OnEnable() override;
    // txt_Name follows the field: the name as it would be taken (cleaned, shown literally).
    void TypeComplete_PlayerName();
    // Takes the field's name when it is complete once cleaned: the profile's name, the
    // shared name list, the popup closed, the profile saved. Otherwise notice 89 and the
    // popup stays. True when the name was taken.
    bool CloseRename();
    // The close button: leaves the name as it is (only while the button is shown).
    void Close();
};

// Builds the hidden popup under `parent` at `depth` (below the notices, which must show
// over it).
RenamePopup& BuildRenamePopup(Node& parent, int depth);

// Opens the popup with its close button shown exactly when the stored name is complete
// (the back key closes it then too), and gives its field the focus.
void OpenRenamePopup(RenamePopup& popup);

}  // namespace hd
