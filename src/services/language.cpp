/*
 * Chooses Korean or English from the environment or a short code, and maps the choice to its text
 * attribute and font.
 */
#include "services/language.h"

#include <cstdlib>

namespace hd {

namespace {
const char* RealGetenv(const char* name) { return std::getenv(name); }

bool NamesKorean(std::string_view v) {
    // LANGUAGE may hold a list ("ko:en"); only its first entry counts.
    v = v.substr(0, v.find(':'));
    // A prefix is enough, so "ko_KR.UTF-8" counts as Korean.
    return v.substr(0, 2) == "ko";
}
}  // namespace

Language SystemLanguage(const char* (*getenv)(const char*)) {
    if (!getenv) getenv = RealGetenv;
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        // The first non-empty variable decides alone: LANGUAGE=en with LANG=ko_KR.UTF-8 gives
        // English.
        if (v && *v) return NamesKorean(v) ? Language::Korean : Language::English;
    }
    return Language::English;
}

std::optional<Language> ParseLanguage(std::string_view code) {
    if (code == "kr" || code == "ko") return Language::Korean;
    if (code == "en") return Language::English;
    return std::nullopt;
}

const char* LanguageAttribute(Language lang) { return lang == Language::Korean ? "kr" : "en"; }

const char* FontForLanguage(Language lang) { return lang == Language::Korean ? "Fonts/Fonts" : "Fonts/Font_En"; }

}  // namespace hd
