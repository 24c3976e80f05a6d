#include "storage/RecordStream.h"

#include <fstream>
#include <iterator>

#include "platform/SysUtils.h"

RecordStream::RecordStream(std::string bytes)
    : shared_(std::make_shared<const std::string>(std::move(bytes))), bytes_(*shared_) {}

bool RecordStream::open(const std::string& path) {
    shared_.reset();
    bytes_ = {};
    pos_ = 0;
    eof_ = false;
    fail_ = false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fail_ = true;
        return false;
    }
    std::string bytes;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        file.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(file.gcount()));
    } else {
        // Not a regular file with a size (a pipe, say): read what comes.
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (file.bad()) {
        fail_ = true;
        return false;
    }
    shared_ = std::make_shared<const std::string>(std::move(bytes));
    bytes_ = *shared_;
    return true;
}

RecordStream RecordStream::resumedAt(std::size_t position) const {
    RecordStream resumed;
    resumed.shared_ = shared_;
    resumed.bytes_ = bytes_;
    resumed.pos_ = position;
    return resumed;
}

// The loops below work on local copies of the view and the position, which the compiler can
// keep in registers while it writes the word.
bool RecordStream::skipWhitespace() {
    if (!good()) {
        fail_ = true;
        return false;
    }
    const std::string_view bytes = bytes_;
    std::size_t pos = pos_;
    while (pos < bytes.size() && isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    pos_ = pos;
    if (pos == bytes.size()) {
        eof_ = true;
        fail_ = true;
        return false;
    }
    return true;
}

bool RecordStream::extractWord(std::string& word) {
    std::string_view view;
    if (!extractWord(view)) return false;
    word.assign(view);
    return true;
}

bool RecordStream::extractWord(std::string_view& word) {
    if (!skipWhitespace()) return false;
    const std::string_view bytes = bytes_;
    const std::size_t start = pos_;
    std::size_t pos = start;
    while (pos < bytes.size() && !isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    pos_ = pos;
    word = bytes.substr(start, pos - start);
    if (pos == bytes.size()) eof_ = true;
    return true;
}

bool RecordStream::extractNumber(std::uint32_t& value) {
    if (!skipWhitespace()) return false;
    const std::string_view bytes = bytes_;
    std::uint64_t number = 0;
    const std::size_t start = pos_;
    std::size_t pos = start;
    while (pos < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[pos]);
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > 0xFFFFFFFFull) {
            pos_ = pos;
            fail_ = true;
            return false;
        }
        ++pos;
    }
    pos_ = pos;
    if (pos == start) {
        fail_ = true;
        return false;
    }
    if (pos == bytes.size()) eof_ = true;
    value = static_cast<std::uint32_t>(number);
    return true;
}

namespace {
// Trim, without copying the text once more.
AnsiString trimmed(std::string text) {
    std::size_t last = text.size();
    while (last > 0 && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    text.erase(last);
    std::size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
    text.erase(0, first);
    return AnsiString(std::move(text));
}
}  // namespace

AnsiString readField(RecordStream& in) {
    std::string acc;
    std::string_view word;  // views the stream's bytes, so that each word is copied once
    // The last extraction of this call delivered a word and met the end.
    bool lastWordAtEnd = false;
    for (;;) {
        if (!word.empty() && word[0] == '<') return trimmed(std::move(acc));
        if (atEnd(in)) {
            // A file that ends right after a word keeps that word, as if a line feed followed.
            if (lastWordAtEnd) {
                acc += word;
                acc += ' ';
            }
            return AnsiString(std::move(acc));
        }
        acc += word;
        if (!acc.empty()) acc += ' ';
        lastWordAtEnd = in.extractWord(word) && in.eof();
    }
}

bool hasBreakWord(const AnsiString& text) {
    // Judged on the text as a field stores it: Trim also strips control bytes that are no
    // whitespace to the reader, so "\x01<b" is written as the break word "<b".
    const AnsiString stored = Trim(text);
    const std::string& bytes = stored.str();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool wordStart = i == 0 || isRecordSpace(static_cast<unsigned char>(bytes[i - 1]));
        if (wordStart && bytes[i] == '<') return true;
    }
    return false;
}

bool readNumberLine(RecordStream& in, std::uint32_t& number, bool& flag) {
    std::uint32_t flagValue = 0;
    in.extractNumber(number);
    if (atEnd(in)) return false;
    in.extractNumber(flagValue);
    if (atEnd(in)) return false;
    flag = flagValue == 1;
    return true;
}

AnsiString formatNumberLine(std::uint32_t number, bool flag) {
    return AnsiString(number) + (flag ? " 1\n" : " 0\n");
}
