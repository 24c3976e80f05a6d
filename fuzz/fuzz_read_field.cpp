// Feeds arbitrary bytes to readField and the word and number extractions of RecordStream.

#include "FuzzSupport.h"
#include "storage/RecordStream.h"

namespace {

bool onlySingleBlanks(const std::string& field) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (isRecordSpace(c) && c != ' ') return false;
        if (c == ' ' && i + 1 < field.size() && field[i + 1] == ' ') return false;
    }
    return true;
}

// Every field of the input: words joined by single blanks, no break word among them, and a
// text that written with the field break reads back as itself.
void checkFields(const std::string& bytes) {
    RecordStream in(bytes);
    std::size_t fields = 0;
    while (!atEnd(in)) {
        const AnsiString field = readField(in);
        FUZZ_CHECK(++fields <= bytes.size() + 1, "readField does not advance");
        FUZZ_CHECK(onlySingleBlanks(field.str()), "a field holds a whitespace run");
        FUZZ_CHECK(!hasBreakWord(field), "a field holds a break word");
        const std::string& text = field.str();
        // Untrimmed only when the file ended before a break word: then one trailing blank.
        const bool trimmed = Trim(field) == field;
        FUZZ_CHECK(trimmed || (atEnd(in) && !text.empty() && text.back() == ' '),
                   "an untrimmed field before the end");

        const AnsiString stored = Trim(field);
        RecordStream back(stored.str() + kFieldBreak);
        FUZZ_CHECK(readField(back) == stored, "a field does not read back as itself");
        FUZZ_CHECK(!atEnd(back) && readField(back).IsEmpty() && atEnd(back),
                   "something follows a field read back");
    }
}

// Word, number and field reads in the order the first bytes say, as readers mix them; every
// read either advances or ends the stream.
void checkMixedReads(const std::string& bytes) {
    if (bytes.size() < 2) return;
    const std::string script = bytes.substr(0, 2);
    RecordStream in(bytes.substr(2));
    std::size_t steps = 0;
    while (!atEnd(in)) {
        FUZZ_CHECK(++steps <= bytes.size() + 1, "a read does not advance");
        const int bits = static_cast<unsigned char>(script[steps % 2]) >> ((steps / 2) % 4 * 2);
        switch (bits & 3) {
            case 0: {
                std::uint32_t value = 7;
                const bool read = in.extractNumber(value);
                FUZZ_CHECK(read || value == 7, "a failed number read changed its target");
                FUZZ_CHECK(read || in.fail(), "a failed number read left the stream good");
                break;
            }
            case 1: {
                std::string word = "kept";
                const bool read = in.extractWord(word);
                FUZZ_CHECK(read ? !word.empty() : word == "kept", "word extraction broke");
                break;
            }
            default:
                (void)readField(in);
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkFields(bytes);
    checkMixedReads(bytes);
    return 0;
}
