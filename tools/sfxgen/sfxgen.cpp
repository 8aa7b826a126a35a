// sfxgen: synthesises the game's sound effects into a folder as 16-bit mono WAV files.
// The output is the same bytes on every run and every machine.

#include "effects.h"
#include "synth.h"
#include "wav.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Both the usage text and checkTable read this count, so adding an effect means raising it here;
// the last file name in the usage text is a literal and has to be edited by hand.
constexpr std::size_t kEffectCount = 20;

void printUsage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: sfxgen OUTDIR [MUSICFILE]\n"
                 "Writes the game's %zu sound effects (00_button_click.wav ... "
                 "19_turn_start.wav) into OUTDIR, creating it if needed, and with MUSICFILE\n"
                 "the lobby's music loop there.\n",
                 kEffectCount);
}

// Guards against editing mistakes in the effect table: wrong count, order or length.
std::string checkTable(const std::vector<sfx::Effect>& effects)
{
    if (effects.size() != kEffectCount)
        return "effect table holds " + std::to_string(effects.size()) + " effects, expected " +
               std::to_string(kEffectCount);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const std::string& name = effects[i].name;
        // Tens digit, units digit, underscore: index 7 gives "07_" and index 13 gives "13_". One
        // character per digit is enough because the count check above keeps the index below 20.
        const std::string prefix = {static_cast<char>('0' + i / 10),
                                    static_cast<char>('0' + i % 10), '_'};
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a starts-with test.
        if (name.rfind(prefix, 0) != 0)
            return "effect " + std::to_string(i) + " is named \"" + name +
                   "\"; it must start with \"" + prefix + "\"";
    }
    return {};
}

// Writes the lobby's music loop to `file`, creating its folder if needed.
int writeMusic(const std::filesystem::path& file)
{
    std::error_code ec;
    // A bare file name has no parent folder to create. An error left in ec is not reported here;
    // writeWav describes the failure if the file cannot be written.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const std::vector<double> samples = sfx::renderLoop(sfx::lobbyMusic(), sfx::kLobbyLoopSeconds);
    if (const std::string error = sfx::writeWav(file, samples, sfx::kSampleRate); !error.empty()) {
        std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int run(const std::filesystem::path& outDir)
{
    const std::vector<sfx::Effect> effects = sfx::gameEffects();
    // Checking the table before touching the disk means a wrong table creates no folder and no
    // files.
    if (const std::string problem = checkTable(effects); !problem.empty()) {
        std::fprintf(stderr, "sfxgen: %s\n", problem.c_str());
        return 1;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "sfxgen: cannot create folder %s: %s\n", outDir.string().c_str(),
                     ec ? ec.message().c_str() : "a file of that name exists");
        return 1;
    }

    for (const sfx::Effect& effect : effects) {
        const std::vector<double> samples = sfx::renderEffect(effect);
        const double seconds = static_cast<double>(samples.size()) / sfx::kSampleRate;
        // At 44100 Hz the limits are 2205 and 52920 samples. Testing before writeWav keeps a clip
        // outside them off the disk, but clips written earlier in the loop stay there.
        if (seconds < sfx::kMinEffectSeconds || seconds > sfx::kMaxEffectSeconds) {
            std::fprintf(stderr, "sfxgen: %s lasts %.3f s, outside %.2f..%.2f s\n",
                         effect.name.c_str(), seconds, sfx::kMinEffectSeconds,
                         sfx::kMaxEffectSeconds);
            return 1;
        }
        const std::filesystem::path file = outDir / (effect.name + ".wav");
        if (const std::string error = sfx::writeWav(file, samples, sfx::kSampleRate);
            !error.empty()) {
            std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(stdout);
        return 0;
    }
    // The count is tested first, so argv[1] and argv[2] are read only when given. Wrong usage
    // exits with 2, failed work with 1.
    if ((argc != 2 && argc != 3) || argv[1][0] == '\0' || (argc == 3 && argv[2][0] == '\0')) {
        printUsage(stderr);
        return 2;
    }
    // The renderers throw on a silent or non-finite signal; the handler turns that into a message
    // and status 1. Music is rendered only once the effects have succeeded.
    try {
        if (const int status = run(argv[1]); status != 0) return status;
        return argc == 3 ? writeMusic(argv[2]) : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxgen: %s\n", e.what());
        return 1;
    }
}
