// The program's command line, by running the built program as a user would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "WorkDir.h"

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with no display to be had: a window, or any use of one, would fail.
Finished runWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(REGISTRY_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(u' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class CommandLineTest : public WorkDirTest {};

}  // namespace

TEST_F(CommandLineTest, AnswersWithoutAWindow) {
    writeFile("transports.txt", "");
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("transports.txt"));
    const QString missing = QDir::current().absoluteFilePath(QStringLiteral("no-such-folder"));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString out;  // the start of standard output, on success
        QString err;  // a part of standard error, on failure
    };
    const Case cases[] = {
        {{"--version"}, 0, "vehicle-registry " REGISTRY_VERSION "\n", {}},
        {{"--help"}, 0, "Usage: ", {}},
        {{"-h"}, 0, "Usage: ", {}},
        {{"--bogus"}, 2, {}, "Unknown option 'bogus'"},
        {{"-x", "."}, 2, {}, "Unknown option 'x'"},
        {{".", ".."}, 2, {}, "one folder at most"},
        {{missing}, 2, {}, "No such file or directory"},
        {{file}, 2, {}, "Not a directory"},
        {{"--check", ".", ".."}, 2, {}, "one folder at most"},
        {{"--check", missing}, 2, {}, "No such file or directory"},
        {{"--check", "--format=xml"}, 2, {}, "text or json"},
        {{"--format=json"}, 2, {}, "--format is for --check"},
        {{"--check", "--export-csv", "owners", "-"}, 2, {}, "cannot be given together"},
        {{"--export-csv"}, 2, {}, "Missing value after '--export-csv'"},
        {{"--export-csv", "owners"}, 2, {}, "needs a FILE"},
        {{"--export-csv", "drivers", "-"}, 2, {}, "no table 'drivers'"},
        {{"--export-csv", "owners", "-", ".", ".."}, 2, {}, "one folder at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished run = runWithoutDisplay(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
            EXPECT_TRUE(run.out.endsWith(u'\n'));
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("vehicle-registry: ")));
            EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        }
    }
}

TEST_F(CommandLineTest, HelpNamesTheFolderTheOptionsAndTheTables) {
    const Finished run = runWithoutDisplay({"--help"});
    for (const char* text :
         {"[FOLDER]", "--version", "--check [--format=json] [FOLDER]", "--format <FORMAT>",
          "--export-csv TABLE FILE [FOLDER]", "--export-csv <TABLE>", "categories", "fuels",
          "models", "inspections", "owners", "transports", "vehicles"}) {
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(run.out.contains(QStringLiteral("--help-all")));
}

// The window works in the folder given: the tables are found there by bare name.
TEST_F(CommandLineTest, WindowOpensInTheFolderGiven) {
    std::filesystem::create_directory("registry");
    const QString folder =
        QFileInfo(QStringLiteral("registry")).canonicalFilePath();  // as /proc shows it
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(REGISTRY_PROGRAM), {QStringLiteral("registry")});
    ASSERT_TRUE(process.waitForStarted());
    const QString cwd = QStringLiteral("/proc/%1/cwd").arg(process.processId());
    // Until the window is up the folder has been entered, or the program has ended.
    QString seen;
    for (int i = 0; i < 100 && process.state() == QProcess::Running && seen != folder; ++i) {
        QThread::msleep(50);
        seen = QFileInfo(cwd).symLinkTarget();
    }
    EXPECT_EQ(seen, folder);
    EXPECT_FALSE(process.waitForFinished(500)) << process.readAllStandardError().toStdString();
    process.kill();
    process.waitForFinished();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
