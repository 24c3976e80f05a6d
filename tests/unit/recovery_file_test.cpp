// The file that keeps unsaved edits: it gives back every cell byte for byte, is readable by
// no one but the saver whatever the table's bits and owner, and a damaged one gives nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WorkDir.h"
#include "storage/RecoveryFile.h"

namespace {

class RecoveryFileTest : public WorkDirTest {
  protected:
    static GridCells sample() {
        TStringGrid grid(3, 3);
        grid.setCells(0, 0, "A");
        // The length is 4 bytes for the first line, 6 for the second and 6 for the break, 16 in
        // all; text that looks like a table file's own field break has to come back as plain
        // content.
        grid.setCells(1, 0, std::string("two\nlines\n<br/>\n", 16));
        // Without the explicit length the string would end at the zero byte and hold 2 bytes
        // instead of 7.
        grid.setCells(2, 1, std::string("\xC0\xFF\0zero", 7));  // bytes as they are
        grid.setCells(0, 2, "12\n");
        return GridCells::of(grid);
    }
    static mode_t modeOf(const std::string& path) {
        struct stat status {};
        // ASSERT returns without a value, so it cannot be used in a method that returns one.
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 0777;
    }
};

}  // namespace

TEST_F(RecoveryFileTest, CellsComeBackByteForByte) {
    const GridCells cells = sample();
    ASSERT_TRUE(writeRecovery("owners.txt", cells).ok());
    EXPECT_TRUE(hasRecovery("owners.txt"));
    const std::optional<GridCells> back = readRecovery("owners.txt");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cols, 3);
    EXPECT_EQ(back->rows, 3);
    EXPECT_EQ(back->cells, cells.cells);
    TStringGrid grid(1, 1);
    // The grid starts at 1 by 1, so the cell (2, 1) read next exists only if putInto grows it to
    // the stored 3 by 3.
    back->putInto(grid);
    EXPECT_EQ(grid.Cells(2, 1).str(), std::string("\xC0\xFF\0zero", 7));

    removeRecovery("owners.txt");
    EXPECT_FALSE(hasRecovery("owners.txt"));
    EXPECT_FALSE(readRecovery("owners.txt"));
}

TEST_F(RecoveryFileTest, PrivateToTheSaverWhateverTheTablesBits) {
    const struct {
        mode_t table;  // 0: no table file
        mode_t kept;
    } cases[] = {{0600, 0600}, {0640, 0600}, {0644, 0600}, {0, 0600}, {0444, 0600}, {0666, 0600}};
    for (const auto& c : cases) {
        // The trace prints the mode in decimal: 0640 shows as 416.
        SCOPED_TRACE(c.table);
        // Both files go before each case: a models.txt left at 0444 could not be opened for
        // writing by an ordinary user, and the case with table 0 needs it absent.
        std::remove("models.txt");
        std::remove(recoveryPathOf("models.txt").c_str());
        if (c.table != 0) {
            writeFile("models.txt", "x");
            ::chmod("models.txt", c.table);
        }
        // An older recovery file with wider bits is narrowed too.
        writeFile(recoveryPathOf("models.txt"), "old");
        ::chmod(recoveryPathOf("models.txt").c_str(), 0666);
        ASSERT_TRUE(writeRecovery("models.txt", sample()).ok());
        EXPECT_EQ(modeOf(recoveryPathOf("models.txt")), c.kept);
    }
}

TEST_F(RecoveryFileTest, DamagedFileGivesNothing) {
    ASSERT_TRUE(writeRecovery("fuels.txt", sample()).ok());
    const std::string whole = readFile(recoveryPathOf("fuels.txt"));
    // One byte short, one byte over, 15 foreign bytes in front, and empty; the size printed on
    // failure tells which of them was accepted.
    for (const std::string& damaged : {whole.substr(0, whole.size() - 1), whole + "x",
                                       "not a recovery\n" + whole, std::string()}) {
        writeFile(recoveryPathOf("fuels.txt"), damaged);
        EXPECT_FALSE(readRecovery("fuels.txt")) << damaged.size();
    }
}

TEST_F(RecoveryFileTest, StaysTheSaversOwnWhoeverOwnsTheTable) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    writeFile("owners.txt", "x");
    ::chmod("owners.txt", 0600);
    ASSERT_EQ(::chown("owners.txt", 4321, 4321), 0);
    ASSERT_TRUE(writeRecovery("owners.txt", sample()).ok());
    struct stat kept {};
    ASSERT_EQ(::stat(recoveryPathOf("owners.txt").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_uid, ::geteuid());
    // Compared with the table's group alone, as a new file may take its group from its folder
    // instead of from the process.
    EXPECT_NE(kept.st_gid, 4321u);
    EXPECT_EQ(kept.st_mode & 0777, 0600u);
    EXPECT_TRUE(readRecovery("owners.txt"));
}
