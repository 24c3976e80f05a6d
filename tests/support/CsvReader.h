#pragma once

// A strict reader of RFC 4180 CSV, to read back what the export writes: records end with
// CRLF, a quoted field may hold commas, CR, LF and doubled quotes, an unquoted one none of
// these. Anything else is malformed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csv_reader {

using Rows = std::vector<std::vector<std::string>>;

// The records of text, or nullopt when it is not well-formed CSV ending with CRLF.
inline std::optional<Rows> read(std::string_view text) {
    Rows rows;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> row;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                for (++i;; ++i) {
                    if (i >= text.size()) return std::nullopt;  // no closing quote
                    if (text[i] != '"') {
                        field += text[i];
                    } else if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n') return std::nullopt;
                    field += text[i++];
                }
            }
            row.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (text.substr(i, 2) != "\r\n") return std::nullopt;
            i += 2;
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace csv_reader
