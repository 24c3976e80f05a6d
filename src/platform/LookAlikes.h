#pragma once

// Letters of Windows-1251 that look alike across the Latin and Cyrillic alphabets, and what a
// search that does not mind letter case nor the keyboard layout compares: bytes only, for
// the key lists and the find bar alike.

#include <array>
#include <utility>

namespace lookalike {

// Cyrillic letters of Windows-1251 and the Latin ones they look like, in both cases.
inline constexpr std::pair<unsigned char, char> kTwins[] = {
    {0xC0, 'A'}, {0xC2, 'B'}, {0xC5, 'E'}, {0xCA, 'K'}, {0xCC, 'M'}, {0xCD, 'H'},
    {0xCE, 'O'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xD2, 'T'}, {0xD5, 'X'}, {0xE0, 'a'},
    {0xE5, 'e'}, {0xEE, 'o'}, {0xF0, 'p'}, {0xF1, 'c'}, {0xF3, 'y'}, {0xF5, 'x'},
    {0xB2, 'I'}, {0xB3, 'i'}, {0xA3, 'J'}, {0xBC, 'j'}, {0xBD, 'S'}, {0xBE, 's'},
};

// Byte b in lower case (Latin and Cyrillic).
constexpr unsigned char lower(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
        return static_cast<unsigned char>(b + 32);
    switch (b) {
        case 0xA8:
            return 0xB8;  // Ё
        case 0xB2:
            return 0xB3;  // І
        case 0xA3:
            return 0xBC;  // Ј
        case 0xBD:
            return 0xBE;  // Ѕ
        default:
            return b;
    }
}

// For searching: lower case, then look-alikes folded to their Latin twin, also those that
// look alike only in upper case (в and b, к and k...), since case is not minded.
inline constexpr std::array<unsigned char, 256> kSearched = [] {
    std::array<unsigned char, 256> map{};
    for (int b = 0; b < 256; ++b) {
        const unsigned char low = lower(static_cast<unsigned char>(b));
        unsigned char folded = low;
        for (const auto& [cyrillic, latin] : kTwins) {
            if (cyrillic == low) folded = static_cast<unsigned char>(latin);
            if (lower(cyrillic) == low) folded = lower(static_cast<unsigned char>(latin));
        }
        map[static_cast<std::size_t>(b)] = folded;
    }
    return map;
}();

// A blank a plate or a number may hold inside ("Х935ТУ 99", "1 234"): space, tab, no-break
// space.
constexpr bool isBlank(unsigned char b) { return b == ' ' || b == '\t' || b == 0xA0; }

}  // namespace lookalike
