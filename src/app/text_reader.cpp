/*
 * Looks up a text resource, parses it as XML and returns one string per child of the root, read
 * from the attribute for the requested language. Missing resources, malformed XML, a wrong root
 * name or a stray child raise TextDocumentError, so a caller gets no partial list.
 */
#include "app/text_reader.h"

#include <pugixml.hpp>

#include "platform/resources.h"

namespace hd {

std::vector<LocalizationText> TextReader::LoadXMLText(const ResourceStore& resources, const std::string& fileName,
                                                      Language lang) {
    const std::string resource = "Text/" + fileName;
    auto text = resources.LoadText(resource);
    if (!text) throw TextDocumentError("text document \"" + resource + "\" is missing");

    pugi::xml_document doc;
    // Comments are allowed between entries; the default parse drops them.
    pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size(), pugi::parse_default);
    if (!parsed)
        throw TextDocumentError("text document \"" + resource + "\" is not well-formed XML: " +
                                parsed.description() + " at offset " + std::to_string(parsed.offset));

    pugi::xml_node root = doc.document_element();
    // An empty fileName can't match, since a well-formed document's root has a name.
    if (std::string(root.name()) != fileName)
        throw TextDocumentError("text document \"" + resource + "\" has root element \"" + root.name() +
                                "\", expected \"" + fileName + "\"");

    const char* attr = LanguageAttribute(lang);
    std::vector<LocalizationText> list;
    std::size_t index = 0;
    for (pugi::xml_node child : root.children()) {
        // Loose text or CDATA between entries ends up here; it would otherwise take a place in the
        // list and shift the entries after it.
        if (child.type() != pugi::node_element)
            throw TextDocumentError("text document \"" + resource + "\" has a non-element child at position " +
                                    std::to_string(index));
        // An entry lacking this attribute yields an empty string and keeps its position.
        list.push_back({child.attribute(attr).as_string()});
        ++index;
    }
    return list;
}

}  // namespace hd
