// The database commands of the program, by running the built program as an administrator
// would: make the tables, import a folder, check the database, export it again.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "DatabaseFixture.h"

namespace {

namespace fs = std::filesystem;

// Both fields start out as runProgram returns them when no pipe can be opened: no output and exit
// code -1. The tests expect 0 or 1, so a run that never began cannot pass for a refusal.
struct Ran {
    int exitCode = -1;
    std::string out;
};

// Runs the program with arguments (each quoted for the shell), standard error to standard
// output.
Ran runProgram(const std::vector<std::string>& arguments) {
    std::string line = REGISTRY_PROGRAM;
    for (const std::string& argument : arguments) {
        line += " '";
        // A single quote cannot stand inside single quotes, so it closes the quoted part, adds an
        // escaped quote and opens the next: it's becomes 'it'\''s'. Spaces and dollar signs need
        // nothing more.
        for (const char c : argument) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += "'";
    }
    line += " 2>&1";
    Ran ran;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return ran;
    std::array<char, 4096> buffer{};
    // The output is read to its end before pclose waits, so a program that fills the pipe is not
    // left blocked.
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        ran.out.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

class DatabaseCommandLineTest : public DatabaseTest {
  protected:
    // Goes straight to WorkDirTest::SetUp, so that making the tables is left to the program's own
    // --init-database.
    void SetUp() override {
        WorkDirTest::SetUp();
        ASSERT_NE(PgServer::instance(), nullptr);
        target_ = PgServer::instance()->freshDatabase();  // no schema yet
    }
};

}  // namespace

TEST_F(DatabaseCommandLineTest, InitImportCheckAndExportAFolder) {
    fs::create_directories("folder");
    for (const TableInfo* table : registryTables()) {
        fs::copy_file(fs::path(REGISTRY_SAMPLES_DIR) / table->file, fs::path("folder") / table->file);
    }
    fs::copy("folder", "baseline");
    {
        // Only baseline is rewritten by a load and save; folder keeps the samples as copied, for
        // the import.
        InFolder in("baseline");
        loadAndSaveEveryTable();
    }

    const Ran before = runProgram({"--import", "folder", target_});
    EXPECT_EQ(before.exitCode, 1) << before.out;
    EXPECT_NE(before.out.find("--init-database"), std::string::npos) << before.out;

    const Ran made = runProgram({"--init-database", target_});
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const Ran imported = runProgram({"--import", "folder", target_});
    ASSERT_EQ(imported.exitCode, 0) << imported.out;
    EXPECT_NE(imported.out.find("transports.txt: 7 records"), std::string::npos) << imported.out;
    const Ran again = runProgram({"--import", "folder", target_});
    EXPECT_EQ(again.exitCode, 1) << again.out;
    EXPECT_NE(again.out.find("not empty"), std::string::npos) << again.out;

    // The samples hold a vehicle whose owner is not there: as the folder's check says.
    const Ran checked = runProgram({"--check", target_});
    EXPECT_EQ(checked.exitCode, 1) << checked.out;
    EXPECT_NE(checked.out.find("Registry in database"), std::string::npos) << checked.out;
    const Ran folderChecked = runProgram({"--check", "folder"});
    // The first line names what was checked and differs between the two reports, so they are
    // compared from the first line break on. A report without a line break makes substr throw.
    const auto tablesPart = [](const std::string& report) { return report.substr(report.find('\n')); };
    EXPECT_EQ(tablesPart(checked.out), tablesPart(folderChecked.out));

    const Ran exported = runProgram({"--export", target_, "out"});
    ASSERT_EQ(exported.exitCode, 0) << exported.out;
    EXPECT_EQ(filesOf("out"), filesOf("baseline"));
}

TEST_F(DatabaseCommandLineTest, UnreachableDatabaseIsSaidPlainly) {
    // A PostgreSQL host that begins with a slash is a socket directory, so this fails without any
    // network.
    const Ran ran = runProgram({"--check", "host=/nonexistent dbname=registry"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_NE(ran.out.find("cannot connect to the database"), std::string::npos) << ran.out;
}
