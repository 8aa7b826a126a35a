// The player's language (Korean or English) and the font that goes with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hd {

enum class Language { English, Korean };

// From the system language: the first non-empty of LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG; Korean when it names "ko", English for everything else. `getenv` is injectable
// for tests.
Language SystemLanguage(const char* (*getenv)(const char*) = nullptr);

// "kr" / "ko" / "en" (as given to --lang); nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view code);

// Attribute read from the text documents: "kr" or "en".
const char* LanguageAttribute(Language lang);

// Font resource for labels: "Fonts/Fonts" (Korean glyphs) or "Fonts/Font_En".
const char* FontForLanguage(Language lang);

}  // namespace hd
