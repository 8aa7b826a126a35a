// Resources by name: object templates (factories that build a node subtree) and files
// of the resource folder (text documents, sound clips), named without extension; each
// kind of file has its one extension.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

class Node;

// Builds the template's subtree as a new child of `parent` and returns its root.
using Template = std::function<Node&(Node& parent)>;

class Templates {
public:
    void Register(std::string name, Template t) { templates_[std::move(name)] = std::move(t); }
    const Template* Find(const std::string& name) const {
        auto it = templates_.find(name);
        return it == templates_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Template> templates_;
};

class ResourceStore {
public:
    explicit ResourceStore(std::filesystem::path root = {}) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

    // The file of the resource `name` stored with `extension` (".xml"): exactly
    // <root>/<name><extension>, whatever else shares its stem. Empty for a name that is
    // empty, absolute or leaves the root.
    std::filesystem::path FileOf(const std::string& name, std::string_view extension) const;
    // Contents of that file; nullopt when it is missing, not a regular file or unreadable,
    // with the reason and the file's path in `error`.
    std::optional<std::string> LoadText(const std::string& name, std::string_view extension,
                                        std::string* error = nullptr) const;
    // Files of the folder `name` whose extension is one of `extensions` (any case),
    // sorted by file name; other files (stray copies, notes) are left out.
    std::vector<std::filesystem::path> ListFolder(const std::string& name,
                                                  std::span<const std::string_view> extensions) const;

    // The resource folder of the running executable (RootBeside its folder).
    static std::filesystem::path DefaultRoot();
    // The resource folder of an executable in `exeDir`: <exeDir>/assets as built, else
    // <exeDir>/../share/handduel as installed, else <exeDir>/assets (reported missing later).
    static std::filesystem::path RootBeside(const std::filesystem::path& exeDir);

private:
    std::filesystem::path root_;
};

}  // namespace hd
