/*
 * Builds the whole WAV image in a byte vector, header first and then samples, and only then opens
 * the file, so the disk is touched by one write. The put helpers append in call order, which
 * therefore fixes the file layout. Failures come back as text.
 */
#include "wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace sfx {
namespace {

// Little-endian byte output independent of the host's byte order.
void put16(std::vector<unsigned char>& b, std::uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void put32(std::vector<unsigned char>& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Takes exactly four characters and no terminator, hence the trailing space in "fmt ".
void putTag(std::vector<unsigned char>& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

}  // namespace

std::string writeWav(const std::filesystem::path& path, const std::vector<double>& samples,
                     int sampleRate)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // The RIFF size leaves out its own 8-byte tag and size field: 44 - 8 = 36.
    put32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);                                       // fmt chunk size
    put16(bytes, 1);                                        // PCM
    put16(bytes, 1);                                        // mono
    put32(bytes, static_cast<std::uint32_t>(sampleRate));
    put32(bytes, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    put16(bytes, 2);                                        // bytes per frame
    put16(bytes, 16);                                       // bits per sample
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    for (double s : samples) {
        // Adding 0.5 before floor rounds to nearest: 0.5 gives 16384, -1.0 gives -32767, so -32768
        // is not produced.
        const double scaled = std::floor(std::clamp(s, -1.0, 1.0) * 32767.0 + 0.5);
        const auto value = static_cast<std::int16_t>(scaled);
        put16(bytes, static_cast<std::uint16_t>(value));
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot open " + path.string() + " for writing: " + std::strerror(errno);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered data, so the check below also catches errors that appear only then.
    out.close();
    if (!out) {
        // The error_code overload keeps a failed removal from throwing and hiding the write error.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return "cannot write " + path.string();
    }
    return {};
}

}  // namespace sfx
