#include "services/text_reader.h"

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>

#include "platform/resources.h"

namespace hd {

TextDocumentError TextReader::DocumentError(const ResourceStore& resources, const std::string& fileName,
                                            const std::string& what, const std::string& detail) {
    const std::string resource = "Text/" + fileName;
    return TextDocumentError("text document \"" + resource + "\" " + what + " (" +
                             (detail.empty() ? resources.FileOf(resource, kExtension).string() : detail) + ")");
}

std::vector<LocalizationText> TextReader::LoadXMLText(const ResourceStore& resources, const std::string& fileName,
                                                      Language lang) {
    auto error = [&](const std::string& what, const std::string& detail = {}) {
        return DocumentError(resources, fileName, what, detail);
    };
    // Far beyond any document the game ships; a larger file is not read at all.
    std::error_code ec;
    const std::filesystem::path file = resources.FileOf("Text/" + fileName, kExtension);
    if (const std::uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > kMaxDocumentBytes)
        throw error("is " + std::to_string(size) + " bytes long; a text document is at most " +
                    std::to_string(kMaxDocumentBytes));
    std::string why;
    auto text = resources.LoadText("Text/" + fileName, kExtension, &why);
    if (!text) throw error("is missing", why);

    pugi::xml_document doc;
    // Comments are allowed between entries; the default parse drops them.
    pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size(), pugi::parse_default);
    if (!parsed)
        throw error(std::string("is not well-formed XML: ") + parsed.description() + " at offset " +
                    std::to_string(parsed.offset));

    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != fileName)
        throw error(std::string("has root element \"") + root.name() + "\", expected \"" + fileName + "\"");

    const char* attr = LanguageAttribute(lang);
    std::vector<LocalizationText> list;
    std::size_t index = 0;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            throw error("has a non-element child at position " + std::to_string(index));
        list.push_back({child.attribute(attr).as_string()});
        ++index;
    }
    return list;
}

}  // namespace hd
