// A changed key carried over to the records of other tables that name it: only the fields that
// named the old key change, every other byte of the referring file stays, and a file that
// cannot be replaced is left as it was.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "WorkDir.h"
#include "storage/FailureInjection.h"
#include "storage/TableRow.h"
#include "tables/KeyChanges.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

// Follows each field of a vehicle, not just the whole record, so a vehicle has four of them. The
// third field names the model and the fourth the owner.
const std::string kBreak = "\n<br/>\n";

class KeyCarryTest : public WorkDirTest {
  protected:
    // Offers models and vehicles as the tables that may name a changed key; referred is the table
    // whose keys changed. The result has an entry for a file with something to carry, even when
    // replacing it failed, and none for a file left alone.
    static std::vector<CarriedKeys> carry(const TableInfo* referred,
                                          std::vector<KeyChange> changes) {
        const TableInfo* tables[] = {tableInfoOf<ModelTable>(), tableInfoOf<TransportTable>()};
        return carryKeyChanges(tables, *referred, changes);
    }
    static std::size_t backups() {
        // Iterating a directory that does not exist would throw, and without a backup there may be
        // none.
        if (!std::filesystem::exists("backup")) return 0;
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("backup")) {
            ++n;
        }
        return n;
    }
};

TEST_F(KeyCarryTest, ARenamedModelIsRenamedInEveryVehicleThatNamesItAndNothingElseChanges) {
    // The tail lacks the fields of a full record, yet it has to come through byte for byte.
    writeFile("transports.txt", fileText<TransportTable>({{"A123BC 77", "1", "Vesta", "1"},
                                                          {"K789OP 116", "2", "Granta", "3"},
                                                          {"M321TX 116", "3", "Vesta", "3"}}) +
                                    "X 1\n<br/>\n2");  // a damaged record at the end
    const std::vector<CarriedKeys> carried =
        carry(tableInfoOf<ModelTable>(), {{"Vesta", "Vesta NG"}, {"Kalina", "Kalina 2"}});

    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].table, tableInfoOf<TransportTable>());
    // Counts the vehicles changed, not the changes asked for: Vesta is named twice, and Kalina by
    // nobody.
    EXPECT_EQ(carried[0].carry.records, 2);
    EXPECT_TRUE(carried[0].carry.outcome.ok());
    EXPECT_EQ(readFile("transports.txt"), "A123BC 77" + kBreak + "1" + kBreak + "Vesta NG" +
                                              kBreak + "1" + kBreak + "K789OP 116" + kBreak + "2" +
                                              kBreak + "Granta" + kBreak + "3" + kBreak +
                                              "M321TX 116" + kBreak + "3" + kBreak + "Vesta NG" +
                                              kBreak + "3" + kBreak + "X 1\n<br/>\n2");
    // The file is replaced once for both vehicles, so one backup is made, not one per record.
    EXPECT_EQ(backups(), 1u);
}

TEST_F(KeyCarryTest, KeysAreMatchedAsTheFinderMatchesThem) {
    // Owner numbers are numbers, so "03" names owner 3; model names are exact, so " Vesta"
    // names no model, while a field that ends in a blank reads without it.
    const std::string vehicles = "A" + kBreak + "1" + kBreak + "Vesta " + kBreak + "03" + kBreak +
                                 "B" + kBreak + "1" + kBreak + "Vesta" + kBreak + "33" + kBreak;
    struct Case {
        const char* what;
        const TableInfo* referred;
        KeyChange change;
        int records;
        std::string after;
    };
    // For the number, the whole field is replaced, so "03" becomes "30" and not "030". For the
    // text, only the name is replaced and the blank after it stays, giving "Vesta NG ".
    const Case cases[] = {
        {"number",
         tableInfoOf<OwnerTable>(),
         {"3", "30"},
         1,
         "A" + kBreak + "1" + kBreak + "Vesta " + kBreak + "30" + kBreak + "B" + kBreak + "1" +
             kBreak + "Vesta" + kBreak + "33" + kBreak},
        {"exact text",
         tableInfoOf<ModelTable>(),
         {"Vesta", "Vesta NG"},
         2,
         "A" + kBreak + "1" + kBreak + "Vesta NG " + kBreak + "03" + kBreak + "B" + kBreak + "1" +
             kBreak + "Vesta NG" + kBreak + "33" + kBreak},
        {"text with a blank", tableInfoOf<ModelTable>(), {" Vesta", "Vesta NG"}, 0, vehicles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because the case before may have changed it.
        writeFile("transports.txt", vehicles);
        const auto carried = carry(c.referred, {c.change});
        // No match means no entry at all rather than one with zero records, so the first entry may
        // be read only when a match is expected.
        ASSERT_EQ(carried.size(), c.records > 0 ? 1u : 0u);
        if (c.records > 0) EXPECT_EQ(carried[0].carry.records, c.records);
        EXPECT_EQ(readFile("transports.txt"), c.after);
    }
}

TEST_F(KeyCarryTest, AFileThatNamesNoChangedKeyIsNotTouched) {
    const std::string vehicles = fileText<TransportTable>({{"A", "1", "Granta", "1"}});
    writeFile("transports.txt", vehicles);
    // Equal bytes alone would not show that the file was left alone, since it could have been
    // rewritten with the same content; the time would then differ.
    const auto before = std::filesystem::last_write_time("transports.txt");
    struct Case {
        const char* what;
        const TableInfo* referred;
        KeyChange change;
    };
    // The vehicle does name owner 1, but "+1" reads as the same number and "one" as no number, so
    // neither gives a new key to write.
    for (const Case& c : {Case{"no record names it", tableInfoOf<ModelTable>(), {"Vesta", "X"}},
                          Case{"the same key", tableInfoOf<OwnerTable>(), {"1", "+1"}},
                          Case{"no key", tableInfoOf<OwnerTable>(), {"1", "one"}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(carry(c.referred, {c.change}).empty());
    }
    EXPECT_TRUE(carry(tableInfoOf<CategoryTable>(), {{"B", "C"}}).empty());  // models.txt missing
    EXPECT_EQ(readFile("transports.txt"), vehicles);
    EXPECT_EQ(std::filesystem::last_write_time("transports.txt"), before);
    EXPECT_EQ(backups(), 0u);
}

TEST_F(KeyCarryTest, AFileThatCannotBeReplacedIsLeftAsItWasAndSaysWhy) {
    const std::string vehicles = fileText<TransportTable>({{"A", "1", "Vesta", "1"}});
    writeFile("transports.txt", vehicles);
    failure_injection::fail("rename", EIO);
    const auto carried = carry(tableInfoOf<ModelTable>(), {{"Vesta", "Vesta NG"}});
    // Cleared before the first assertion, because a failed ASSERT leaves the test at once and the
    // injected error would stay on for later ones.
    failure_injection::clear();
    // Unlike a file with nothing to change, a failed one is reported, so the caller can learn
    // which call failed.
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_FALSE(carried[0].carry.ok());
    EXPECT_EQ(carried[0].carry.outcome.status, SaveOutcome::Status::SystemFailure);
    ASSERT_TRUE(carried[0].carry.outcome.error.has_value());
    EXPECT_EQ(carried[0].carry.outcome.error->call, "rename");
    EXPECT_EQ(readFile("transports.txt"), vehicles);
}

}  // namespace
