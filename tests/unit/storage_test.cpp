/*
 * Pins down how table files are read and replaced on disk. Byte strings go into a RecordStream,
 * from which readField takes blank-joined fields up to a word beginning with '<', while
 * extractNumber and extractWord take single items. The cell rules turn grid text into numbers and
 * flags and judge whether a text would hold a field break. The last group runs
 * replaceFileAtomically on real files and checks that a refused replacement leaves the old bytes
 * in place.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <clocale>
#include <random>
#include <string_view>

#include "WorkDir.h"
#include "platform/SysUtils.h"
#include "storage/AtomicFile.h"
#include "storage/CellRules.h"
#include "storage/RecordStream.h"

namespace {
// The line feed behind a closing break is still unread, so atEnd stays false for one more round:
// "B1\n<br/>\n" gives "B1" and then an empty field.
std::vector<std::string> readAllFields(const std::string& bytes) {
    RecordStream in(bytes);
    std::vector<std::string> fields;
    while (!atEnd(in)) fields.push_back(readField(in).str());
    return fields;
}
}  // namespace

TEST(ReadField, JoinsWordsWithSingleBlanksUpToTheBreak) {
    RecordStream in("  Bus   city \t\r\n more\n<br/>\nnext\n<br/>\n");
    EXPECT_EQ(readField(in), "Bus city more");
    EXPECT_EQ(readField(in), "next");
    EXPECT_FALSE(atEnd(in));
    EXPECT_EQ(readField(in), "");  // whitespace only up to the end: nothing, untrimmed
    EXPECT_TRUE(atEnd(in));
}

TEST(ReadField, EmptyFieldIsTheBreakAlone) {
    RecordStream in("\n<br/>\nx\n<br/>\n");
    EXPECT_EQ(readField(in), "");
    EXPECT_EQ(readField(in), "x");
}

TEST(ReadField, AnyWordBeginningWithLessThanEndsTheField) {
    EXPECT_EQ(readAllFields("one <two three\n<br/>\n"),
              (std::vector<std::string>{"one", "three", ""}));
    // '<' inside or at the end of a word is an ordinary byte.
    EXPECT_EQ(readAllFields("a<b c< \n<br/>\n"), (std::vector<std::string>{"a<b c<", ""}));
}

TEST(ReadField, FieldWithoutBreakAtEndKeepsItsWordsWithTrailingBlank) {
    // The dereferenced unique_ptr gives readField an lvalue, and the stream lives until the end of
    // the statement. Without a break the field is not trimmed, so the blank set after its last
    // word stays.
    EXPECT_EQ(readField(*std::make_unique<RecordStream>("last words\n")), "last words ");
    // A hand-edited file that ends right after a word keeps that word too.
    EXPECT_EQ(readField(*std::make_unique<RecordStream>("last words")), "last words ");
    EXPECT_EQ(readField(*std::make_unique<RecordStream>("x")), "x ");
}

TEST(ReadField, CarriageReturnLineFeedFilesReadAsLineFeedFiles) {
    EXPECT_EQ(readAllFields("B1\r\n<br/>\r\nBus city\r\n<br/>\r\n"),
              (std::vector<std::string>{"B1", "Bus city", ""}));
}

TEST(ReadField, HighBytesAreNeverWhitespaceWhateverTheLocale) {
    // 0xA0 is a no-break space in many 8-bit locales; 0x85 is "next line" in Latin-1.
    std::setlocale(LC_ALL, "");
    // Were 0xA0 taken as whitespace, the first word would split and come back with a blank in that
    // byte's place.
    RecordStream in("\xC0\xA0\xC1 \x85\xFF\n<br/>\n");
    EXPECT_EQ(readField(in), "\xC0\xA0\xC1 \x85\xFF");
    std::setlocale(LC_ALL, "C");
}

TEST(ReadField, ControlBytesAtTheEndsOfAFieldAreTrimmedAsBlanksAre) {
    // Bytes below 0x20 other than 0x09..0x0D are no whitespace to the reader, so they stand in
    // words, but trimming the field removes them at its ends.
    EXPECT_EQ(readAllFields("\x01 a \x02\n<br/>\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(readAllFields("\x01"
                            "a  b\x02\n<br/>\n"),
              (std::vector<std::string>{"a b", ""}));
}

// The field rule stated word by word, through the word extraction, as the reference that
// readField's one pass over the bytes must match.
AnsiString fieldByWords(RecordStream& in) {
    // The latest word joins acc one round after its extraction, once it is known not to be a
    // break. "Bus city <br/>" grows acc to "Bus " and then "Bus city ", and Trim drops the last
    // blank.
    std::string acc;
    std::string_view word;
    bool lastWordAtEnd = false;  // the last extraction gave a word and met the end
    for (;;) {
        // Tested before the end of the bytes, because a break may be the last word with nothing
        // behind it; the field must still be trimmed then.
        if (!word.empty() && word[0] == '<') return Trim(AnsiString(acc));
        if (atEnd(in)) {
            // A word that touched the end has not joined acc yet: for "last words" acc is "last "
            // here and gains "words ". In "last words\n" the line feed ended the word, so an
            // earlier round added it and the flag is false.
            if (lastWordAtEnd) acc.append(word).append(" ");
            return AnsiString(acc);
        }
        acc += word;
        if (!acc.empty()) acc += ' ';
        lastWordAtEnd = in.extractWord(word) && in.eof();
    }
}

TEST(ReadField, GivesWhatTheWordExtractionsGiveAndSkippingLeavesTheStreamAsReading) {
    std::mt19937 engine(2024);
    // Five of the twelve bytes are whitespace and one is '<', so short texts often hold breaks and
    // blank runs. The literal is cut where a hex escape would otherwise swallow the next
    // character, as "\x1f" would the "a".
    const std::string bytes =
        " \n\t\r\x0b\x01\x1f"
        "ab<\xC0"
        "1";
    for (int sample = 0; sample < 20000; ++sample) {
        std::string text;
        for (std::size_t i = engine() % 24; i > 0; --i) text += bytes[engine() % bytes.size()];
        SCOPED_TRACE(::testing::PrintToString(text));
        RecordStream byWords(text);
        RecordStream read(text);
        RecordStream skipped(text);
        if (engine() % 4 == 0) {  // now and then after a number, which may fail the stream
            std::uint32_t number = 0;
            for (RecordStream* in : {&byWords, &read, &skipped}) in->extractNumber(number);
        }
        // Texts have at most 23 bytes, so four fields often run past the end and compare calls on
        // a spent stream too.
        for (int field = 0; field < 4; ++field) {
            ASSERT_EQ(readField(read), fieldByWords(byWords));
            skipField(skipped);
            for (const RecordStream* in : {&read, &skipped}) {
                ASSERT_EQ(in->position(), byWords.position());
                ASSERT_EQ(in->eof(), byWords.eof());
                ASSERT_EQ(in->fail(), byWords.fail());
            }
        }
    }
}

TEST(RecordStream, ReadsOnPastTheSizeTheFileHadWhenMeasured) {
    // The kernel's files give their size as 0 and hold text all the same: the whole of it is
    // read, as of a file that grew after it was measured.
    RecordStream in;
    ASSERT_TRUE(in.open("/proc/self/status"));
    EXPECT_EQ(in.bytes().substr(0, 5), "Name:");
    EXPECT_NE(in.bytes().find("VmRSS:"), std::string_view::npos);
}

TEST(NumberExtraction, ReadsUnsignedDecimalAndFailsOnOtherText) {
    struct Case {
        const char* bytes;
        bool ok;
        std::uint32_t value;
        bool eof;
        bool fail;
    } cases[] = {
        {"17 1\n", true, 17, false, false},
        {"\n\t 4294967295\n", true, 4294967295u, false, false},
        {"17", true, 17, true, false},            // end met while reading digits
        {"4294967296\n", false, 0, false, true},  // too large
        {"abc\n", false, 0, false, true},
        {"-1\n", false, 0, false, true},
        {"  \n", false, 0, true, true},
        {"", false, 0, true, true},
    };
    for (const Case& c : cases) {
        RecordStream in(c.bytes);
        std::uint32_t value = 0;
        EXPECT_EQ(in.extractNumber(value), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.bytes;
        }
        EXPECT_EQ(in.eof(), c.eof) << c.bytes;
        EXPECT_EQ(in.fail(), c.fail) << c.bytes;
    }
}

TEST(NumberExtraction, FailureStopsTheStream) {
    RecordStream in("x 5\n");
    std::uint32_t value = 0;
    EXPECT_FALSE(in.extractNumber(value));
    // The failure lasts: bytes remain, yet atEnd is true, so a loop on atEnd stops at a damaged
    // number instead of spinning on it.
    EXPECT_TRUE(atEnd(in));
    std::string word;
    EXPECT_FALSE(in.extractWord(word));
    EXPECT_EQ(readField(in), "");
}

TEST(BreakWord, IsAWordThatBeginsWithLessThan) {
    EXPECT_TRUE(hasBreakWord("<"));
    EXPECT_TRUE(hasBreakWord("a <b"));
    EXPECT_TRUE(hasBreakWord("<br/>"));
    EXPECT_TRUE(hasBreakWord("x\n<y"));
    EXPECT_FALSE(hasBreakWord("a<b"));
    EXPECT_FALSE(hasBreakWord("a< b"));
    EXPECT_FALSE(hasBreakWord(""));
    // Trimming strips control bytes that the reader keeps, so the stored text is judged.
    EXPECT_TRUE(hasBreakWord("\x01<b"));
    EXPECT_FALSE(hasBreakWord("a\x01<b"));
}

TEST(CellRules, NumberCellsRoundTripEveryShownValue) {
    // Accepted numbers run from -2147483648 to 4294967295, and negative ones wrap by 2^32: -5
    // gives 4294967296 - 5 = 4294967291. One step beyond either end gives nothing.
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"0", 0u},
        {"17", 17u},
        {"017", 17u},
        {" 17 ", 17u},
        {"+5", 5u},
        {"-1", 4294967295u},
        {"-5", 4294967291u},
        {"-2147483648", 2147483648u},
        {"4294967295", 4294967295u},
        {"2147483648", 2147483648u},
        {"-0", 0u},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"+", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
        // cellNumber folds a cell that is no number into 0, so only parseNumber can tell "abc"
        // from "0".
        EXPECT_EQ(cellNumber(c.text), c.value.value_or(0)) << '"' << c.text << '"';
    }
}

TEST(CellRules, FlagCellIsTrueOnlyForATrimmedOne) {
    for (const char* text : {"1", " 1 ", "\t1\n"}) EXPECT_TRUE(cellFlag(text)) << text;
    for (const char* text : {"", "0", "01", "2", "yes", "1 1", "-1"})
        EXPECT_FALSE(cellFlag(text)) << text;
    EXPECT_EQ(showFlag(true), "1");
    EXPECT_EQ(showFlag(false), "0");
    EXPECT_EQ(showNumber(4294967295u), "4294967295");
}

class AtomicFileTest : public WorkDirTest {};

TEST_F(AtomicFileTest, ReplacesWholeAndKeepsPermissionBits) {
    writeFile("t.txt", "old content");
    ASSERT_EQ(::chmod("t.txt", 0640), 0);
    ASSERT_TRUE(replaceFileAtomically("t.txt", "new"));
    EXPECT_EQ(readFile("t.txt"), "new");
    struct stat info {};
    ASSERT_EQ(::stat("t.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
}

TEST_F(AtomicFileTest, CreatesAMissingFileAndWritesEmptyContent) {
    ASSERT_TRUE(replaceFileAtomically("t.txt", ""));
    EXPECT_TRUE(exists("t.txt"));
    EXPECT_EQ(readFile("t.txt"), "");
}

TEST_F(AtomicFileTest, ReadOnlyFileIsLeftUnchanged) {
    writeFile("t.txt", "old");
    // Renaming over a file asks for write permission on its directory, not on the file, so the
    // refusal expected here cannot be left to a rename.
    ASSERT_EQ(::chmod("t.txt", 0444), 0);
    EXPECT_FALSE(replaceFileAtomically("t.txt", "new"));
    EXPECT_EQ(readFile("t.txt"), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
}

TEST_F(AtomicFileTest, FailedWriteLeavesOldFileAndNoTemporary) {
    writeFile("t.txt", "old content that must survive");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The hard limit stays as saved, so even an unprivileged process can raise the soft one back
    // afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is judged after the limit and the handler are restored, since test output going
    // to a file would fall under the limit too.
    const bool replaced = replaceFileAtomically("t.txt", std::string(5000, 'x')).ok();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(readFile("t.txt"), "old content that must survive");
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
}

TEST_F(AtomicFileTest, UnwritableDirectoryLeavesFileAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may create files in any directory";
    writeFile("t.txt", "old");
    ASSERT_EQ(::chmod(".", 0555), 0);
    // EXPECT rather than ASSERT, so that a failure still reaches the chmod that makes the
    // directory writable again.
    EXPECT_FALSE(replaceFileAtomically("t.txt", "new"));
    ::chmod(".", 0755);
    EXPECT_EQ(readFile("t.txt"), "old");
}
