#include "storage/RecordStream.h"

#include <fstream>
#include <iterator>

#include "platform/SysUtils.h"

bool RecordStream::open(const std::string& path) {
    bytes_.clear();
    pos_ = 0;
    eof_ = false;
    fail_ = false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fail_ = true;
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes_.resize(static_cast<std::size_t>(size));
        file.read(bytes_.data(), size);
        bytes_.resize(static_cast<std::size_t>(file.gcount()));
    } else {
        // Not a regular file with a size (a pipe, say): read what comes.
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (file.bad()) {
        bytes_.clear();
        fail_ = true;
        return false;
    }
    return true;
}

bool RecordStream::skipWhitespace() {
    if (!good()) {
        fail_ = true;
        return false;
    }
    while (pos_ < bytes_.size() && isRecordSpace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
    if (pos_ == bytes_.size()) {
        eof_ = true;
        fail_ = true;
        return false;
    }
    return true;
}

bool RecordStream::extractWord(std::string& word) {
    if (!skipWhitespace()) return false;
    const std::size_t start = pos_;
    while (pos_ < bytes_.size() && !isRecordSpace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
    word.assign(bytes_, start, pos_ - start);
    if (pos_ == bytes_.size()) eof_ = true;
    return true;
}

bool RecordStream::extractNumber(std::uint32_t& value) {
    if (!skipWhitespace()) return false;
    std::uint64_t number = 0;
    const std::size_t start = pos_;
    while (pos_ < bytes_.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes_[pos_]);
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > 0xFFFFFFFFull) {
            fail_ = true;
            return false;
        }
        ++pos_;
    }
    if (pos_ == start) {
        fail_ = true;
        return false;
    }
    if (pos_ == bytes_.size()) eof_ = true;
    value = static_cast<std::uint32_t>(number);
    return true;
}

AnsiString readField(RecordStream& in) {
    std::string acc;
    std::string word;
    bool lastWordAtEnd =
        false;  // the last extraction of this call delivered a word and met the end
    for (;;) {
        if (!word.empty() && word[0] == '<') return Trim(AnsiString(std::move(acc)));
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
    const std::string& bytes = text.str();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool wordStart = i == 0 || isRecordSpace(static_cast<unsigned char>(bytes[i - 1]));
        if (wordStart && bytes[i] == '<') return true;
    }
    return false;
}
