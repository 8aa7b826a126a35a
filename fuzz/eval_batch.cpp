// libFuzzer target of `handduel eval --batch` input (clang, -DHANDDUEL_LIBFUZZER=ON):
// whatever the input, the batch neither crashes nor throws, answers every line with one
// JSON object (an answer or {"error":…}) and exits 1 exactly when some line was malformed.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/eval_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = hd::RunEvalCommand({}, true, in, out, err);
    if (!err.str().empty()) __builtin_trap();

    // Lines as the batch reads them: split at '\n', a last one without it counted when
    // it is not empty.
    std::size_t lines = 0;
    for (std::size_t start = 0, nl; start < input.size(); start = nl + 1, ++lines)
        if ((nl = input.find('\n', start)) == std::string::npos) nl = input.size();
    std::istringstream answers(out.str());
    std::size_t answered = 0;
    bool anyError = false;
    for (std::string line; std::getline(answers, line); ++answered) {
        const auto answer = nlohmann::json::parse(line, nullptr, false);
        if (answer.is_discarded() || !answer.is_object()) __builtin_trap();
        if (answer.contains("error")) {
            if (answer.size() != 1 || !answer["error"].is_string()) __builtin_trap();
            anyError = true;
        } else {
            for (const char* key : {"rank", "high", "name", "used", "keep"})
                if (!answer.contains(key)) __builtin_trap();
            for (const auto& position : answer["used"])
                if (!position.is_number_integer() || position.get<int>() < 0 || position.get<int>() > 4) __builtin_trap();
        }
    }
    if (answered != lines || status != (anyError ? 1 : 0)) __builtin_trap();
    return 0;
}
