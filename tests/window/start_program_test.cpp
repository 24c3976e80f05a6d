// Where the built program starts, run as the desktop menu or a terminal runs it: the folder
// given joins the recent ones, and without one the folder used last opens. Each run has a
// settings folder of its own.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WorkDir.h"

namespace {

class StartProgramTest : public WorkDirTest {
  protected:
    // Starts the program with arguments in folder, on the offscreen platform, with the
    // settings in the test's folder.
    void start(QProcess& process, const QStringList& arguments, const QString& folder) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString((dir_ / "config").string()));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(REGISTRY_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    // The folder the running program works in, once it is expected (or after five seconds).
    static QString folderOf(QProcess& process, const QString& expected) {
        const QString cwd = QStringLiteral("/proc/%1/cwd").arg(process.processId());
        QString seen;
        for (int i = 0; i < 100 && process.state() == QProcess::Running && seen != expected; ++i) {
            QThread::msleep(50);
            seen = QFileInfo(cwd).symLinkTarget();
        }
        return seen;
    }
    // Waits (up to five seconds) until the settings folder holds text, as the program writes
    // it once its window is on its way; a kill before that would find nothing remembered.
    bool settingsHold(const QString& text) const {
        for (int i = 0; i < 100; ++i) {
            std::error_code ignored;
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(dir_ / "config", ignored)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
                if (bytes.find(text.toStdString()) != std::string::npos) return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    static void stop(QProcess& process) {
        process.kill();
        process.waitForFinished();
    }
    QString made(const char* name) const {
        std::filesystem::create_directory(dir_ / name);
        return QFileInfo(QString::fromStdString((dir_ / name).string())).canonicalFilePath();
    }
};

}  // namespace

TEST_F(StartProgramTest, TheFolderGivenIsOpenedNextTimeWithoutOne) {
    const QString registry = made("registry");
    const QString elsewhere = made("elsewhere");
    std::filesystem::copy_file(std::filesystem::path(REGISTRY_SAMPLES_DIR) / "owners.txt",
                               dir_ / "registry" / "owners.txt");
    QProcess given;
    start(given, {registry}, elsewhere);
    EXPECT_EQ(folderOf(given, registry), registry);
    ASSERT_TRUE(settingsHold(registry));
    stop(given);

    // As from the desktop menu: no argument, started in another folder.
    QProcess none;
    start(none, {}, elsewhere);
    EXPECT_EQ(folderOf(none, registry), registry);
    EXPECT_FALSE(none.waitForFinished(300)) << none.readAllStandardError().toStdString();
    stop(none);
}

TEST_F(StartProgramTest, HelpsUsageLineNamesTheProgramNotItsPath) {
    QProcess process;
    start(process, {QStringLiteral("--help")}, QString::fromStdString(dir_.string()));
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString usage =
        QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0);
    EXPECT_EQ(usage, QStringLiteral("Usage: vehicle-registry [options] [FOLDER]"));
}
