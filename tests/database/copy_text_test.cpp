// COPY's text form: every byte a cell can hold goes to the server and comes back as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/CopyText.h"

TEST(CopyTextTest, FieldsComeBackAsTheyWent) {
    const std::vector<std::string> cases{
        "", "plain", "tab\there", "line\nfeed", "carriage\rreturn", "back\\slash",
        "\\N", "\\t", "'); DROP TABLE owners; --", "\xC0\xC1\xFF", std::string("\x01\x7F", 2),
    };
    std::string line;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i > 0) line += '\t';
        appendCopyField(line, cases[i]);
    }
    std::vector<std::string> fields;
    splitCopyLine(line, fields);
    EXPECT_EQ(fields, cases);
}

TEST(CopyTextTest, ServerEscapesAreRead) {
    // What a server may write besides the four escapes we send: \b \f \v, octal, hex, NULL.
    std::vector<std::string> fields;
    splitCopyLine("\\b\\f\\v\t\\101\\x42\t\\N\tend\\", fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"\b\f\v", "AB", "", "end\\"}));
}
