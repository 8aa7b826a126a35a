// Reads the localised text documents "Text/<name>": a root element named <name> whose
// children are elements, each carrying the text in the attributes "kr" and "en".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/language.h"
#include "services/localization_text.h"

namespace hd {

class ResourceStore;

// A document that is missing, malformed or too short; the message names the document
// and its file.
class TextDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextReader {
public:
    // The documents are stored as "<name>.xml" in the resource folder.
    static constexpr const char* kExtension = ".xml";
    // The largest document read (the shipped ones are a few dozen kilobytes).
    static constexpr std::uintmax_t kMaxDocumentBytes = 4u << 20;
    // The error "text document "Text/<name>" <what> (<detail>)"; the detail is the
    // document's file unless given.
    static TextDocumentError DocumentError(const ResourceStore& resources, const std::string& fileName,
                                           const std::string& what, const std::string& detail = {});

    // Entry i of the result is the chosen attribute of the root's child i (empty when
    // the child lacks it). Throws TextDocumentError when the document is missing, larger
    // than kMaxDocumentBytes, not well-formed, has a root of another name, or a child that
    // is not an element.
    static std::vector<LocalizationText> LoadXMLText(const ResourceStore& resources, const std::string& fileName,
                                                     Language lang);
};

}  // namespace hd
