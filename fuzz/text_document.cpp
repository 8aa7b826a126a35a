// libFuzzer target of the text documents (clang, -DHANDDUEL_LIBFUZZER=ON): the first byte
// picks the document and the language, the rest is its file. Whatever the file, it loads
// with texts no longer than the file, or fails with a TextDocumentError naming the
// document; nothing else is thrown and nothing crashes.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/text_reader.h"
#include "platform/resources.h"

namespace {

// The resource folder of this process, made at the first input and removed at exit.
struct Folder {
    std::filesystem::path root;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "handduel-fuzz-text-XXXXXX").string();
        if (!mkdtemp(pattern.data())) __builtin_trap();
        root = pattern;
        std::filesystem::create_directories(root / "Text");
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    if (size == 0) return 0;
    static const char* const kNames[] = {"Strings", "Tutorials", "Shop"};
    const std::string name = kNames[data[0] % 3];
    const hd::Language lang = (data[0] & 4) ? hd::Language::Korean : hd::Language::English;
    {
        std::ofstream file(folder.root / "Text" / (name + hd::TextReader::kExtension), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        if (!file) __builtin_trap();
    }
    const hd::ResourceStore store{folder.root};
    try {
        const auto list = hd::TextReader::LoadXMLText(store, name, lang);
        std::size_t bytes = 0;
        for (const auto& t : list) bytes += t.text.size();
        if (bytes > size - 1) __builtin_trap();
    } catch (const hd::TextDocumentError& e) {
        if (std::string(e.what()).rfind("text document \"Text/" + name + "\" ", 0) != 0) __builtin_trap();
    }
    return 0;
}
