/*
 * Turns cells into the two forms COPY takes and turns lines of its text form back into cells. Each
 * append function adds to the end of a string the caller owns and keeps no state, so the order of
 * the calls is the order of the bytes. In the text form the caller adds the tabs and line feeds
 * between fields itself. In the binary form a row is its field count followed by that many fields,
 * each with its length in front.
 */
#include "db/CopyText.h"

#include "db/SessionText.h"

// Only the bytes inside the field are written, with no separator. An empty field adds nothing, so
// it shows only as two separators side by side.
void appendCopyField(std::string& line, std::string_view field) {
    for (const char c : field) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
}

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A field is opened before the first byte is read, so n unescaped tabs give n + 1 fields and an
// empty line gives one empty field. An escaped tab never splits, because the backslash consumes
// the byte after it.
void splitCopyLine(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    fields.emplace_back();
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The bytes up to the next tab or backslash go at once: most fields have neither.
        std::size_t end = i;
        while (end < line.size() && line[end] != '\t' && line[end] != '\\') ++end;
        if (end > i) {
            fields.back().append(line.data() + i, end - i);
            i = end;
            if (i == line.size()) break;
        }
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
            continue;
        }
        // A backslash with nothing after it escapes nothing and is kept as it is.
        if (i + 1 == line.size()) {
            fields.back() += c;
            continue;
        }
        const char next = line[++i];
        switch (next) {
            case 'b':
                fields.back() += '\b';
                break;
            case 'f':
                fields.back() += '\f';
                break;
            case 'n':
                fields.back() += '\n';
                break;
            case 'r':
                fields.back() += '\r';
                break;
            case 't':
                fields.back() += '\t';
                break;
            case 'v':
                fields.back() += '\v';
                break;
            case 'N':
                break;  // NULL
            case 'x': {
                int value = 0;
                int digits = 0;
                // Takes two hexadecimal digits at most and leaves what follows as text: \x41 gives
                // 4 * 16 + 1 = 65, the letter A, and \x419 gives A and then 9.
                while (digits < 2 && i + 1 < line.size() && hexValue(line[i + 1]) >= 0) {
                    value = value * 16 + hexValue(line[++i]);
                    ++digits;
                }
                if (digits == 0) {
                    fields.back() += 'x';
                } else {
                    fields.back() += static_cast<char>(value);
                }
                break;
            }
            default:
                // One to three octal digits: \101 goes 1, 8, 65 and gives A. Above \377 only the
                // low eight bits stay.
                if (isOctal(next)) {
                    int value = next - '0';
                    for (int digits = 1; digits < 3 && i + 1 < line.size() && isOctal(line[i + 1]);
                         ++digits) {
                        value = value * 8 + (line[++i] - '0');
                    }
                    fields.back() += static_cast<char>(value);
                } else {
                    fields.back() += next;
                }
        }
    }
}

namespace {

// Fills from the last byte backwards, lowest bits first: 258 in two bytes becomes 1, 2. Bits that
// do not fit are dropped.
void putBigEndian(char* at, std::uint64_t value, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) {
        at[k] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

void appendBinaryFieldCount(std::string& data, int fields) {
    char count[2];
    putBigEndian(count, static_cast<std::uint64_t>(fields), 2);
    data.append(count, 2);
}

void appendBinaryInt64(std::string& data, std::int64_t value) {
    char field[12];
    putBigEndian(field, 8, 4);
    putBigEndian(field + 4, static_cast<std::uint64_t>(value), 8);
    data.append(field, 12);
}

// at is where the field's length starts, so the four length bytes are stepped over and stay 8. The
// string must already hold all 12 bytes of the field from at on.
void putBinaryInt64(std::string& data, std::size_t at, std::int64_t value) {
    putBigEndian(data.data() + at + 4, static_cast<std::uint64_t>(value), 8);
}

// The length is known only after conversion, so four bytes are held for it and filled in last:
// three Cyrillic letters are 3 bytes as given but 6 in UTF-8. The place is kept as an offset
// because appending may move the buffer. After false the unfinished field is still in data, which
// must not be sent.
bool appendBinaryText(std::string& data, std::string_view text, const SessionText* utf8) {
    const std::size_t lengthAt = data.size();
    data.append(4, '\0');
    if (utf8 != nullptr) {
        if (!utf8->appendUtf8(text, data)) return false;
    } else {
        data += text;
    }
    putBigEndian(data.data() + lengthAt, data.size() - lengthAt - 4, 4);
    return true;
}
