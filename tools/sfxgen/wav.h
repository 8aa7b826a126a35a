// Writing 16-bit mono PCM WAV files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sfx {

// Converts samples in [-1, 1] (values beyond are clamped) to 16-bit PCM and writes a
// canonical 44-byte-header WAV file. Returns an empty string on success, otherwise a
// description of what failed; a partly written file is removed.
std::string writeWav(const std::filesystem::path& path, const std::vector<double>& samples,
                     int sampleRate);

}  // namespace sfx
