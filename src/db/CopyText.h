#pragma once

// COPY's text form, in which rows travel to and from the server in bulk: one line per row,
// fields parted by a tab, a backslash, tab, line feed and carriage return inside a field
// written as \\, \t, \n and \r. Cells are bytes and go as they are otherwise.

#include <string>
#include <string_view>
#include <vector>

// Appends field to line as COPY reads it.
void appendCopyField(std::string& line, std::string_view field);

// The fields of one line COPY wrote (without its line feed), each unescaped, into fields
// (cleared first). \N, SQL NULL, gives an empty field: the registry's columns hold none.
void splitCopyLine(std::string_view line, std::vector<std::string>& fields);
