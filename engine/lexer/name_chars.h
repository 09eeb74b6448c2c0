// The name alphabet of the lexer and the fold of each of its letters, as constant tables.
#pragma once

#include <array>
#include <cstdint>

namespace kuv::namechars {

inline constexpr char16_t kCombiningAcute = 0x0301;
inline constexpr char16_t kCombiningDiaeresis = 0x0308;

// Greek block U+0380–U+03FF: the folded (upper-case, unaccented) letter for every character a
// name may hold, 0 for the others.
inline constexpr std::array<char16_t, 128> kGreekFold = [] {
    std::array<char16_t, 128> t{};
    auto set = [&t](char16_t c, char16_t folded) { t[c - 0x0380] = folded; };
    for (char16_t c = 0x0391; c <= 0x03A9; ++c) set(c, c);  // Α–Ω (U+03A2 unassigned, kept)
    for (char16_t c = 0x03B1; c <= 0x03C9; ++c) set(c, static_cast<char16_t>(c - 0x20));  // α–ω
    set(0x03C2, 0x03A3);  // ς → Σ
    // ά έ ή ί ό ύ ώ, ϊ ϋ, ΐ ΰ
    set(0x03AC, 0x0391); set(0x03AD, 0x0395); set(0x03AE, 0x0397); set(0x03AF, 0x0399);
    set(0x03CC, 0x039F); set(0x03CD, 0x03A5); set(0x03CE, 0x03A9);
    set(0x03CA, 0x0399); set(0x03CB, 0x03A5); set(0x0390, 0x0399); set(0x03B0, 0x03A5);
    // Ά Έ Ή Ί Ό Ύ Ώ, Ϊ Ϋ
    set(0x0386, 0x0391); set(0x0388, 0x0395); set(0x0389, 0x0397); set(0x038A, 0x0399);
    set(0x038C, 0x039F); set(0x038E, 0x03A5); set(0x038F, 0x03A9);
    set(0x03AA, 0x0399); set(0x03AB, 0x03A5);
    return t;
}();

// ASCII: 1 for a letter or the underscore, 2 for a digit, 0 otherwise.
inline constexpr std::array<uint8_t, 128> kAscii = [] {
    std::array<uint8_t, 128> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = 1;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = 1;
    t['_'] = 1;
    for (int c = '0'; c <= '9'; ++c) t[c] = 2;
    return t;
}();

// May begin a name.
constexpr bool isNameStart(char16_t c) {
    if (c < 0x80) return kAscii[c] == 1;
    if (c >= 0x0380 && c < 0x0400) return kGreekFold[c - 0x0380] != 0;
    return c == kCombiningAcute || c == kCombiningDiaeresis;
}

// May continue a name (a name character or a digit 0–9).
constexpr bool isNamePart(char16_t c) { return c < 0x80 ? kAscii[c] != 0 : isNameStart(c); }

}  // namespace kuv::namechars
