// Loads and saves tell the progress reporting in force how far they are.

#include "storage/Progress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GridRows.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "tables/categories.h"

namespace {

using namespace registry_files;
using Calls = std::vector<std::pair<std::size_t, std::size_t>>;

class ProgressTest : public WorkDirTest {};

// Each call reaches no further than its total, none goes back, and the last one is the end.
void expectRunToTheEnd(const Calls& calls, std::size_t total, std::size_t atLeast) {
    ASSERT_GE(calls.size(), atLeast);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, total);
        EXPECT_LE(calls[i].first, total);
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, total);
}

TEST_F(ProgressTest, LoadTellsBytesReadAndSaveTellsRowsWrittenToTheInnermostReporting) {
    constexpr int kRecords = 10000;
    RowsOf<CategoryTable> records;
    for (int i = 0; i < kRecords; ++i) records.push_back({"K" + std::to_string(i), "x"});
    const std::string file = fileText<CategoryTable>(records);
    writeFile(CategoryTable::kFile, file);

    Calls outer;
    Calls loading;
    TStringGrid grid = gridFor<CategoryTable>();
    {
        const ProgressReporting outerReporting(
            [&](std::size_t done, std::size_t total) { outer.emplace_back(done, total); });
        const ProgressReporting reporting(
            [&](std::size_t done, std::size_t total) { loading.emplace_back(done, total); });
        loadCategories(grid);
    }
    EXPECT_TRUE(outer.empty());
    ASSERT_EQ(grid.RowCount(), kRecords + 1);
    // Every kProgressStep records, and at the end.
    expectRunToTheEnd(loading, file.size(), kRecords / kProgressStep + 1);

    Calls saving;
    {
        const ProgressReporting reporting(
            [&](std::size_t done, std::size_t total) { saving.emplace_back(done, total); });
        ASSERT_TRUE(saveCategories(grid));
    }
    ASSERT_FALSE(saving.empty());
    EXPECT_EQ(saving.size(), static_cast<std::size_t>(kRecords + 1) / kProgressStep);
    EXPECT_EQ(saving.front(), std::make_pair(kProgressStep, std::size_t{kRecords + 1}));

    // With the reportings gone, nothing is told to them.
    const std::size_t told = loading.size();
    loadCategories(grid);
    EXPECT_EQ(loading.size(), told);
}

}  // namespace
