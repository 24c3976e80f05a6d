#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GridRows.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "platform/TStringGrid.h"
#include "storage/ReadingScope.h"

// One table's loader and saver, as a test drives them.
struct TableUnderTest {
    int columns;
    const char* file;
    void (*load)(TStringGrid&);
    bool (*save)(const TStringGrid&);
};

// A test of a table that refers to others, run twice: with the lookups of one load or save
// answered from one reading of each referenced file, and with every lookup reading its file
// anew (the parameter is true). Both must agree. Starts on the small registry of
// RegistryFiles.h.
template <const TableUnderTest& kTable>
class LookupModesTest : public WorkDirTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        if (GetParam()) plain_.emplace();
        registry_files::writeSmallRegistry();
    }
    void TearDown() override {
        plain_.reset();
        WorkDirTest::TearDown();
    }

    // The file that saving rows gives.
    std::string saved(const Rows& rows) {
        fillGrid(grid, kTable.columns, rows);
        EXPECT_TRUE(kTable.save(grid));
        return readFile(kTable.file);
    }
    // The rows that loading the file gives.
    static Rows loaded() {
        TStringGrid shown(kTable.columns, 1);
        kTable.load(shown);
        return gridRows(shown);
    }

    TStringGrid grid{kTable.columns, 1};

  private:
    std::optional<PlainLookups> plain_;
};

inline std::string lookupModeName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "ReadAtEveryLookup" : "ReadOncePerCall";
}
