/*
 * Maps resource names to paths under one root folder, reads text files, lists folders and locates
 * that root from the running executable. LoadText gets its path from FileOf, so a refused name
 * fails before the disk is touched. A missing file or folder shows in the return value, not as an
 * exception.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace hd {

namespace fs = std::filesystem;

fs::path ResourceStore::FileOf(const std::string& name, std::string_view extension) const {
    // Resource names are fixed by the code, but refuse anything that would leave the root.
    fs::path rel(name);
    // An absolute right-hand side would make operator/ discard root_ altogether.
    if (name.empty() || rel.is_absolute()) return {};
    // Whole components are compared: "a/../b" is refused, "a..b" is accepted.
    for (const auto& part : rel)
        if (part == "..") return {};
    // The extension is appended, not substituted, so "v1.2" with ".xml" becomes "v1.2.xml".
    return root_ / fs::path(name + std::string(extension));
}

std::optional<std::string> ResourceStore::LoadText(const std::string& name, std::string_view extension,
                                                   std::string* error) const {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    fs::path path = FileOf(name, extension);
    if (path.empty()) return fail("resource name \"" + name + "\" is not inside the resource folder");
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (!fs::exists(status)) return fail(path.string() + " does not exist");
    if (!fs::is_regular_file(status)) return fail(path.string() + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path.string() + " cannot be opened");
    std::ostringstream ss;
    // An empty file sets failbit on ss, not on in, so it loads as an empty string instead of
    // failing.
    ss << in.rdbuf();
    if (in.bad()) return fail(path.string() + " cannot be read");
    return ss.str();
}

std::vector<fs::path> ResourceStore::ListFolder(const std::string& name,
                                                std::span<const std::string_view> extensions) const {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::path dir = root_ / name;
    if (!fs::is_directory(dir, ec)) return files;
    auto wanted = [&](const fs::path& file) {
        std::string ext = file.extension().string();
        // Only the file's side is lowered, so callers must pass lower-case extensions with the
        // dot: "A.XML" matches ".xml".
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
    };
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && wanted(entry.path())) files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

fs::path ResourceStore::RootBeside(const fs::path& exeDir) {
    std::error_code ec;
    fs::path built = exeDir / "assets";
    if (fs::is_directory(built, ec)) return built;
    // For /usr/bin this gives /usr/share/handduel.
    fs::path installed = exeDir.parent_path() / "share" / "handduel";
    if (fs::is_directory(installed, ec)) return installed;
    return built;
}

fs::path ResourceStore::DefaultRoot() {
    std::error_code ec;
    // On Linux this link names the running binary, so the working directory matters only if
    // reading it fails.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec) / "assets";
    return RootBeside(exe.parent_path());
}

}  // namespace hd
