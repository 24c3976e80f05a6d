#pragma once

#include <cstdint>
#include <optional>

#include "platform/AnsiString.h"

// How number and flag fields move between grid cells and records.

// A number typed into a cell or given as a key: optional bytes of code 32 or less at either
// end, an optional '+' or '-', then ASCII digits; the value must lie in -2147483648 ..
// 4294967295 and is taken modulo 2^32. So "-1" and "4294967295" both give 4294967295, and
// every number the grid shows reads back as itself. Anything else gives nullopt.
std::optional<std::uint32_t> parseNumber(const AnsiString& text);

// The cell number rule: the parsed number, or 0 when the text is not a number.
inline std::uint32_t cellNumber(const AnsiString& text) { return parseNumber(text).value_or(0); }

// The cell flag rule: true exactly when the trimmed text is "1".
bool cellFlag(const AnsiString& text);

// The number display rule: unsigned decimal ("%u").
inline AnsiString showNumber(std::uint32_t value) { return AnsiString(value); }

// The flag display rule: "1" or "0".
inline AnsiString showFlag(bool flag) { return flag ? "1" : "0"; }
