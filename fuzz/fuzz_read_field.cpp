// Feeds arbitrary bytes to readField and the word and number extractions of RecordStream, and
// compares them with a plain model of the record rules: a stream of bytes with an end-of-file
// and a failure state, read step by step as the rules describe.

#include "FuzzSupport.h"
#include "storage/RecordStream.h"

namespace {

struct ModelStream {
    std::string bytes;
    std::size_t pos = 0;
    bool eof = false;
    bool fail = false;

    bool atEnd() const { return eof || fail; }

    bool skipWhitespace() {
        if (atEnd()) {
            fail = true;
            return false;
        }
        while (pos < bytes.size() && isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        if (pos == bytes.size()) {
            eof = fail = true;
            return false;
        }
        return true;
    }

    bool extractWord(std::string& word) {
        if (!skipWhitespace()) return false;
        word.clear();
        while (pos < bytes.size() && !isRecordSpace(static_cast<unsigned char>(bytes[pos]))) {
            word += bytes[pos++];
        }
        eof = pos == bytes.size();
        return true;
    }

    bool extractNumber(std::uint32_t& value) {
        if (!skipWhitespace()) return false;
        std::uint64_t number = 0;
        std::size_t digits = 0;
        for (; pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9'; ++pos, ++digits) {
            number = number * 10 + static_cast<std::uint64_t>(bytes[pos] - '0');
            if (number > 0xFFFFFFFFull) break;
        }
        if (digits == 0 || number > 0xFFFFFFFFull) {
            fail = true;
            return false;
        }
        eof = pos == bytes.size();
        value = static_cast<std::uint32_t>(number);
        return true;
    }

    // readField step by step; a word that the end of the file cut off is kept, as if a line
    // feed followed it. brokeOff tells whether a break word ended the field.
    std::string readField(bool& brokeOff) {
        std::string acc;
        std::string word;
        bool wordAtEnd = false;
        for (;;) {
            if (!word.empty() && word[0] == '<') {
                brokeOff = true;
                return Trim(AnsiString(acc)).str();
            }
            if (atEnd()) {
                if (wordAtEnd) acc += word + " ";
                brokeOff = false;
                return acc;
            }
            acc += word;
            if (!acc.empty()) acc += ' ';
            wordAtEnd = extractWord(word) && eof;
        }
    }
};

bool onlySingleBlanks(const std::string& field) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (isRecordSpace(c) && c != ' ') return false;
        if (c == ' ' && i + 1 < field.size() && field[i + 1] == ' ') return false;
    }
    return true;
}

void checkSameState(const RecordStream& in, const ModelStream& model) {
    FUZZ_CHECK(in.eof() == model.eof, "end-of-file state differs from the rules");
    FUZZ_CHECK(in.fail() == model.fail, "failure state differs from the rules");
}

// What holds for a field whatever the input: words joined by single blanks; trimmed unless the
// file ended before a break word; and a text that the saver would write (no break word once
// trimmed) reads back as itself.
void checkField(const AnsiString& field, bool brokeOff) {
    FUZZ_CHECK(onlySingleBlanks(field.str()), "a field holds a whitespace run");
    FUZZ_CHECK(!brokeOff || Trim(field) == field, "a field ended by a break is not trimmed");
    const AnsiString stored = Trim(field);
    if (hasBreakWord(stored)) return;
    RecordStream back(stored.str() + kFieldBreak);
    FUZZ_CHECK(readField(back) == stored, "a stored field does not read back as itself");
    FUZZ_CHECK(!atEnd(back) && readField(back).IsEmpty() && atEnd(back),
               "something follows a field read back");
}

// Field, word and number reads in the order the first two bytes say, as the readers mix
// them; every read agrees with the model, and each either advances or ends the stream.
void checkReads(const std::string& script, const std::string& bytes) {
    RecordStream in(bytes);
    ModelStream model{bytes};
    for (std::size_t step = 0; !atEnd(in); ++step) {
        FUZZ_CHECK(step <= bytes.size() + 1, "a read does not advance");
        const unsigned bits = script.empty()
                                  ? 3u
                                  : static_cast<unsigned char>(script[step % script.size()]) >>
                                        (step / script.size() % 4 * 2);
        switch (bits & 3u) {
            case 0: {
                std::uint32_t value = 7;
                std::uint32_t expected = 7;
                const bool read = in.extractNumber(value);
                FUZZ_CHECK(read == model.extractNumber(expected), "number read differs");
                FUZZ_CHECK(value == expected, "number value differs");
                break;
            }
            case 1: {
                std::string word = "kept";
                std::string expected = "kept";
                const bool read = in.extractWord(word);
                FUZZ_CHECK(read == model.extractWord(expected), "word read differs");
                FUZZ_CHECK(word == expected, "word differs");
                break;
            }
            default: {
                bool brokeOff = false;
                const AnsiString field = readField(in);
                FUZZ_CHECK(field.str() == model.readField(brokeOff), "field differs");
                checkField(field, brokeOff);
                break;
            }
        }
        checkSameState(in, model);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkReads("", bytes);  // fields only, as the text tables read
    if (size >= 2) checkReads(bytes.substr(0, 2), bytes.substr(2));
    return 0;
}
