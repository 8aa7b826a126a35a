// libFuzzer target of the profile decoder (clang, -DHANDDUEL_LIBFUZZER=ON): whatever the
// input, decoding neither crashes nor throws, and a decoded profile is stable: encoding
// and decoding it again changes and reports nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "profile/player_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const hd::DecodedProfile decoded = hd::PlayerData::Decode(text);
    if (!decoded.data) return 0;
    const hd::DecodedProfile again = hd::PlayerData::Decode(decoded.data->Encode());
    if (!again.data || !again.clamped.empty() || !again.badMembers.empty() || again.textRepaired ||
        !(*again.data == *decoded.data))
        __builtin_trap();
    return 0;
}
