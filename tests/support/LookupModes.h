#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GridRows.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "platform/TStringGrid.h"
#include "storage/ReadingScopeTesting.h"
#include "storage/TableDescriptor.h"
#include "storage/TableProtocol.h"
#include "storage/TableRow.h"

// How lookups into referenced files are answered while a test runs.
enum class LookupMode {
    ReadOncePerCall,    // one reading of each file per load or save, its records kept
    RereadFromBytes,    // one reading per call, each record read again from the file's bytes
    ReadAtEveryLookup,  // every lookup reads its file from the start
};

inline std::string nameOf(LookupMode mode) {
    switch (mode) {
        case LookupMode::ReadOncePerCall:
            return "ReadOncePerCall";
        case LookupMode::RereadFromBytes:
            return "RereadFromBytes";
        case LookupMode::ReadAtEveryLookup:
            return "ReadAtEveryLookup";
    }
    return "";
}

inline std::string lookupModeName(const ::testing::TestParamInfo<LookupMode>& param) {
    return nameOf(param.param);
}

// Puts the lookups in a mode for as long as it lives.
class InLookupMode {
  public:
    explicit InLookupMode(LookupMode mode) {
        if (mode == LookupMode::ReadAtEveryLookup) plain_.emplace();
        if (mode == LookupMode::RereadFromBytes) reread_.emplace();
    }

  private:
    std::optional<PlainLookups> plain_;
    std::optional<RereadRecords> reread_;
};

// A test of a table that refers to others, run in two lookup modes: with the lookups of one
// load or save answered from one reading of each referenced file, and with every lookup
// reading its file anew. Both must agree. Starts on the small registry of RegistryFiles.h.
template <TableDescriptor Table>
class LookupModesTest : public WorkDirTest, public ::testing::WithParamInterface<LookupMode> {
  protected:
    using TableRows = RowsOf<Table>;

    void SetUp() override {
        WorkDirTest::SetUp();
        mode_.emplace(GetParam());
        registry_files::writeSmallRegistry();
    }
    void TearDown() override {
        mode_.reset();
        WorkDirTest::TearDown();
    }

    // The file that saving rows gives.
    std::string saved(const TableRows& rows) {
        fillGrid(grid, rows);
        EXPECT_TRUE(saveTable<Table>(grid));
        return readFile(Table::kFile);
    }
    // The rows that loading the file gives.
    static TableRows loaded() {
        TStringGrid shown = gridFor<Table>();
        loadTable<Table>(shown);
        return tableRows<Table>(shown);
    }

    TStringGrid grid = gridFor<Table>();

  private:
    std::optional<InLookupMode> mode_;
};

// The modes a LookupModesTest runs in.
inline auto lookupModes() {
    return ::testing::Values(LookupMode::ReadOncePerCall, LookupMode::ReadAtEveryLookup);
}
