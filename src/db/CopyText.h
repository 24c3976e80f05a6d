#pragma once

// COPY's text form, in which rows travel to and from the server in bulk: one line per row,
// fields parted by a tab, a backslash, tab, line feed and carriage return inside a field
// written as \\, \t, \n and \r. Cells are bytes and go as they are otherwise.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SessionText;

// Appends field to line as COPY reads it.
void appendCopyField(std::string& line, std::string_view field);

// The fields of one line COPY wrote (without its line feed), each unescaped, into fields
// (cleared first). \N, SQL NULL, gives an empty field: the registry's columns hold none.
void splitCopyLine(std::string_view line, std::vector<std::string>& fields);

// COPY's binary form (FORMAT binary), in which the server takes rows in for less work than
// the text form: a header, then each row as its count of fields and each field as its
// length and bytes (a number as 8 bytes, most significant first), then a trailer.
inline constexpr std::string_view kBinaryCopyHeader{"PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19};
inline constexpr std::string_view kBinaryCopyTrailer{"\377\377", 2};

void appendBinaryFieldCount(std::string& data, int fields);
void appendBinaryInt64(std::string& data, std::int64_t value);
// Writes value as the 8 bytes of a number field at data[at] (where appendBinaryInt64 put one).
void putBinaryInt64(std::string& data, std::size_t at, std::int64_t value);
// Appends text as a field, converted to UTF-8 by utf8 where it is given (a session that
// speaks UTF-8); false when a byte has no equivalent there.
bool appendBinaryText(std::string& data, std::string_view text, const SessionText* utf8);
