// The two languages the environment handles. The page names them "glossa" and "pseudo".
#pragma once

#include <string_view>

namespace kuv {

enum class LanguageMode { glossa, pseudo };

// "glossa" gives ΓΛΩΣΣΑ; any other name gives Ψευδογλώσσα, as the page's mode switch does.
inline LanguageMode languageModeFromName(std::u16string_view name) {
    return name == u"glossa" ? LanguageMode::glossa : LanguageMode::pseudo;
}

inline std::u16string_view languageModeName(LanguageMode mode) {
    return mode == LanguageMode::glossa ? u"glossa" : u"pseudo";
}

// The language as the user reads it in messages and in the mode label.
inline std::u16string_view languageDisplayName(LanguageMode mode) {
    return mode == LanguageMode::glossa ? u"ΓΛΩΣΣΑ" : u"Ψευδογλώσσα";
}

}  // namespace kuv
