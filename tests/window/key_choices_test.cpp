// The key choices a reference cell's key list filters, and the keys a mistyped one resembles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/rows/KeyChoices.h"
#include "platform/widgets/TextCodec.h"

namespace {

// A key index of the entries given, as a file's reading gives them.
class ListedKeys final : public KeyIndex {
  public:
    explicit ListedKeys(const std::vector<std::pair<const char*, const char*>>& entries)
        : KeyIndex(FileIdentity()) {
        for (const auto& [key, detail] : entries) {
            list_.add(ansiText(key).str(), ansiText(detail).str());
        }
    }
    std::optional<AnsiString> resolve(const AnsiString& /*text*/) const override { return {}; }
    std::optional<std::size_t> entryOf(const AnsiString& /*text*/) const override { return {}; }
    void prefetch(const AnsiString& /*text*/) const override {}
    std::size_t size() const override { return list_.size(); }
};

KeyChoices choicesOf(const std::vector<std::pair<const char*, const char*>>& entries) {
    return KeyChoices(std::make_shared<ListedKeys>(entries));
}

TEST(KeyChoicesTest, FilterFindsKeyOrDescriptionMindingNeitherCaseNorLookAlikeLetters) {
    const KeyChoices choices = choicesOf({{"B", "Легковые"},
                                          {"BE", "С прицепом"},
                                          {"12", "Смирнова Ольга"},
                                          {"112", "Иванов"},
                                          {"M1", "Ёлкин"}});
    struct Case {
        const char* typed;
        std::vector<std::uint32_t> entries;
    };
    for (const Case& c : std::vector<Case>{
             {"", {0, 1, 2, 3, 4}},
             {"12", {2, 3}},
             {"СМИРН", {2}},  // case
             {"вE", {1}},     // a Cyrillic в for the Latin B
             {"ОЛЬГА", {2}},  // folded on both sides
             {"ёлк", {4}},    // Ё has its lower case too
             {"Bлегк", {}},   // no match across key and description
             {"прицепом", {1}},
             {"x", {}},
         }) {
        EXPECT_EQ(choices.matching(ansiText(c.typed).str()), c.entries) << c.typed;
    }
}

TEST(KeyChoicesTest, KeyTypedWithLookAlikeLettersResemblesTheFirstKeyItMatches) {
    const KeyChoices choices = choicesOf({{"B", ""},
                                          {"ВС", ""},  // Cyrillic
                                          {"Веста", ""},
                                          {"12", ""},
                                          {"b", ""}});
    struct Case {
        const char* typed;
        const char* resembles;  // nullptr: none
    };
    for (const Case& c : std::vector<Case>{
             {"В", "B"},          // Cyrillic for Latin
             {"BC", "ВС"},        // Latin for Cyrillic
             {"Bеста", "Веста"},  // one letter
             {"B", nullptr},      // a key itself
             {"в", nullptr},      // a lower-case в looks like no b
             {"12", nullptr},
             {"ВСЕ", nullptr},
         }) {
        const std::optional<std::string_view> found = choices.resembling(ansiText(c.typed).str());
        if (c.resembles == nullptr) {
            EXPECT_FALSE(found) << c.typed;
        } else {
            EXPECT_EQ(found.value_or("-"), ansiText(c.resembles).str()) << c.typed;
        }
    }
    EXPECT_EQ(differingLettersOf("B", ansiText("В").str()), LetterScript::Latin);
    EXPECT_EQ(differingLettersOf(ansiText("ВС").str(), "BC"), LetterScript::Cyrillic);
    EXPECT_EQ(differingLettersOf(ansiText("ВC").str(), ansiText("BС").str()), LetterScript::Both);
}

}  // namespace
