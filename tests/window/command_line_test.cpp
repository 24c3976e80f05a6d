// The program's command line, by running the built program as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <utility>
#include <vector>

#include "CsvReader.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "platform/widgets/TextCodec.h"

namespace {

// What one run of the program left behind. The exit code stays -1 unless the program ended by
// itself, and -1 is a code no test expects.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// How the program is started besides its arguments.
struct Start {
    QString standardOutput;         // a file for standard output; none: read by the test
    std::function<void()> inChild;  // run in the child before the program starts
    // Variables set for the program (a locale); LANGUAGE, which would choose its language
    // over LC_ALL, is taken away unless set here.
    std::vector<std::pair<const char*, const char*>> environment;
};

// Runs the program with no display to be had: a window, or any use of one, would fail.
Finished runWithoutDisplay(const QStringList& arguments, const Start& start = {}) {
    // Starts from the test's own environment, so that paths and libraries are found as usual, and
    // then takes away what would lead to a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("LANGUAGE"));
    // Applied last, so a test can set again what was removed or forced above, LANGUAGE included.
    for (const auto& [name, value] : start.environment) {
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    // With a file set, nothing reaches the pipe and the out of the result is empty: such a test
    // can look only at the exit code and standard error.
    if (!start.standardOutput.isEmpty()) process.setStandardOutputFile(start.standardOutput);
    // Runs between fork and exec, so limits set there hold for the program and not for the test
    // process.
    if (start.inChild) process.setChildProcessModifier(start.inChild);
    process.start(QStringLiteral(REGISTRY_PROGRAM), arguments);
    // A nonfatal check, because a function that returns a value cannot use the ASSERT macros. A
    // run may take 30 seconds.
    EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(u' ').toStdString();
    // A program killed by a signal has no meaningful exit code, so a crash becomes -1 and fails
    // the comparison with the code a test expects.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The helpers use relative paths such as "registry". No working directory is set for the started
// program, so it inherits the test's and the same names mean the same files to both.
class CommandLineTest : public WorkDirTest {
  protected:
    // The sample registry in the folder "registry".
    static void copySamples() {
        std::filesystem::create_directory("registry");
        for (const auto& entry : std::filesystem::directory_iterator(REGISTRY_SAMPLES_DIR)) {
            // Throws if the target exists, so the samples can be copied into a folder only once.
            std::filesystem::copy_file(entry.path(), "registry" / entry.path().filename());
        }
    }
    // The JSON report of --check on "registry", with its exit code.
    static QJsonObject jsonReport(int expectedExitCode) {
        // Standard error has to be empty even when the exit code is 1: records that would be lost
        // are a result, and belong in the report on standard output.
        const Finished run = runWithoutDisplay({"--check", "--format=json", "registry"});
        EXPECT_EQ(run.exitCode, expectedExitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        // On a parse error the object returned is empty, so the caller's own checks fail as well,
        // after this one has printed the text.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        return document.object();
    }
    // Finds a table by name, so that tests do not depend on the order in the report. A missing
    // table is recorded as a failure and gives an empty object, whose values read as false, 0 or
    // an empty string instead of crashing the test.
    static QJsonObject tableIn(const QJsonObject& report, const char* name) {
        for (const QJsonValue& table : report[QStringLiteral("tables")].toArray()) {
            if (table[QStringLiteral("name")].toString() == QLatin1String(name)) {
                return table.toObject();
            }
        }
        ADD_FAILURE() << "no table " << name;
        return {};
    }
};

}  // namespace

TEST_F(CommandLineTest, AnswersWithoutAWindow) {
    writeFile("transports.txt", "");
    // A regular file given where a folder is expected. Both paths are absolute, so the cases do
    // not depend on how the program resolves relative ones.
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("transports.txt"));
    const QString missing = QDir::current().absoluteFilePath(QStringLiteral("no-such-folder"));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString out;  // the start of standard output, on success
        QString err;  // a part of standard error, on failure
    };
    // Every mistake here ends with 2, which keeps it apart from the 1 of a check that found
    // records a save would lose. The folder cases need real paths, since the expected words are
    // the system's own for a missing entry and for one that is no directory.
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
        // Success writes to standard output alone and failure to standard error alone, so a caller
        // that redirects the output never gets an error message mixed into it.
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
    // Seven names can be exported: the six tables that --check reads, and "vehicles".
    for (const char* text :
         {"[FOLDER]", "--version", "--check [--format=json] [FOLDER]", "--format <FORMAT>",
          "--export-csv TABLE FILE [FOLDER]", "--export-csv <TABLE>", "categories", "fuels",
          "models", "inspections", "owners", "transports", "vehicles"}) {
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text;
    }
    // Qt's command line parser brings --help-all along with its standard help option; the
    // program's help must not offer it.
    EXPECT_FALSE(run.out.contains(QStringLiteral("--help-all")));
}

// The window works in the folder given: the tables are found there by bare name.
TEST_F(CommandLineTest, WindowOpensInTheFolderGiven) {
    std::filesystem::create_directory("registry");
    const QString folder =
        QFileInfo(QStringLiteral("registry")).canonicalFilePath();  // as /proc shows it
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The folder joins the recent ones: in settings of the test's own, not the user's.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString((dir_ / "config").string()));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The folder is given relative, so the program has to resolve it against the directory it
    // inherits from the test before entering it.
    process.start(QStringLiteral(REGISTRY_PROGRAM), {QStringLiteral("registry")});
    ASSERT_TRUE(process.waitForStarted());
    const QString cwd = QStringLiteral("/proc/%1/cwd").arg(process.processId());
    // Until the window is up the folder has been entered, or the program has ended.
    QString seen;
    // Polls for at most 100 times 50 ms, five seconds. Until the program changes directory, the
    // link shows the directory it was started in, which differs from the folder, so the loop goes
    // on.
    for (int i = 0; i < 100 && process.state() == QProcess::Running && seen != folder; ++i) {
        QThread::msleep(50);
        seen = QFileInfo(cwd).symLinkTarget();
    }
    EXPECT_EQ(seen, folder);
    // Entering the folder is not enough: the program must still be running half a second later,
    // which one that failed to open its window would not be.
    EXPECT_FALSE(process.waitForFinished(500)) << process.readAllStandardError().toStdString();
    // Nobody closes the window, so the process is killed, and then waited for so that it is gone
    // before its QProcess object is destroyed.
    process.kill();
    process.waitForFinished();
}

// The samples' last vehicle names owner 9, whom owners.txt does not hold.
TEST_F(CommandLineTest, CheckOfTheSamplesFindsTheVehicleWithoutOwner) {
    copySamples();
    const Finished text = runWithoutDisplay({"--check", "registry"});
    EXPECT_EQ(text.exitCode, 1) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QString::fromUtf8(
        "transports.txt: 7 records read\n"
        "  record 7 is left out by a save: Строка не будет сохранена: поле «Номер владельца»: "
        "нет владельца с таким номером.\n"
        "  record 7 (line 49): owner \"9\" names no record of owners.txt\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.endsWith(
        QStringLiteral("Saving would not keep every record of: transports.txt.\n")));

    const QJsonObject report = jsonReport(1);
    EXPECT_FALSE(report[QStringLiteral("keepsEveryRecord")].toBool());
    EXPECT_EQ(report[QStringLiteral("tables")].toArray().size(), 6);
    const QJsonObject vehicles = tableIn(report, "transports");
    EXPECT_EQ(vehicles[QStringLiteral("records")].toInt(), 7);
    // The key must be present and hold null: a missing key reads as undefined, for which isNull is
    // false.
    EXPECT_TRUE(vehicles[QStringLiteral("stop")].isNull());
    const QJsonArray leftOut = vehicles[QStringLiteral("leftOut")].toArray();
    // Fatal, because the element is indexed right after.
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_EQ(leftOut[0][QStringLiteral("record")].toInt(), 7);
    // The JSON names the column and the fault by fixed words, unlike the text report, whose reason
    // is a sentence in the user's language.
    EXPECT_EQ(leftOut[0][QStringLiteral("column")].toString(), QStringLiteral("owner"));
    EXPECT_EQ(leftOut[0][QStringLiteral("fault")].toString(), QStringLiteral("unresolved"));
    const QJsonArray dangling = vehicles[QStringLiteral("danglingReferences")].toArray();
    ASSERT_EQ(dangling.size(), 1);
    EXPECT_EQ(dangling[0][QStringLiteral("table")].toString(), QStringLiteral("owners"));
    // The key is a string, as it stands in the file, so a reference that is empty or not a number
    // can be reported as well.
    EXPECT_EQ(dangling[0][QStringLiteral("key")].toString(), QStringLiteral("9"));
    EXPECT_EQ(dangling[0][QStringLiteral("line")].toInt(), 49);
    // One dangling reference must count against its own table only. A missing key would read as
    // false and fail here too.
    for (const char* clean : {"categories", "fuels", "models", "inspections", "owners"}) {
        EXPECT_TRUE(tableIn(report, clean)[QStringLiteral("keepsEveryRecord")].toBool()) << clean;
    }
}

// The command line speaks the user's language: Russian under a Russian locale, its
// headings (Qt's own) included where Qt's translations are installed; under an English one
// the check's reasons, which are the window's, are English too.
TEST_F(CommandLineTest, HelpAndCheckFollowTheLocale) {
    copySamples();
    // LC_ALL overrides the other locale variables, and runWithoutDisplay has removed LANGUAGE, so
    // the outcome does not hang on the settings of whoever runs the tests.
    const Start russian{.environment = {{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}};
    const Finished help = runWithoutDisplay({"--help"}, russian);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    for (const char* said : {"Реестр транспортных средств и их владельцев", "[ПАПКА]",
                             "Показывает эту справку.", "Без окна: читает шесть таблиц"}) {
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(said))) << said << "\n"
                                                                << help.out.toStdString();
    }
    // The samples keep their dangling owner, so the exit code is 1 in any language: the locale
    // changes the words, not the result.
    const Finished check = runWithoutDisplay({"--check", "registry"}, russian);
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    for (const char* said : {"Реестр в ", "прочитано записей", "не войдёт в сохранение",
                             "Сохранение потеряет записи в: transports.txt."}) {
        EXPECT_TRUE(check.out.contains(QString::fromUtf8(said))) << said << "\n"
                                                                 << check.out.toStdString();
    }
    // Mistakes in the arguments are reported in the user's language too, so the translation has to
    // be loaded before the arguments are judged.
    const Finished mistake = runWithoutDisplay({"--format=xml", "--check"}, russian);
    EXPECT_TRUE(mistake.err.contains(QString::fromUtf8("--format — это text или json")))
        << mistake.err.toStdString();

    const Start english{.environment = {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}}};
    const Finished englishCheck = runWithoutDisplay({"--check", "registry"}, english);
    EXPECT_TRUE(englishCheck.out.contains(QStringLiteral("is left out by a save")));
    // No Cyrillic letter may be left anywhere in the report. Ё and ё lie outside the ranges А-Я
    // and а-я in Unicode and have to be named on their own.
    EXPECT_FALSE(englishCheck.out.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))))
        << englishCheck.out.toStdString();
}

TEST_F(CommandLineTest, CheckOfACleanRegistryExitsWithZero) {
    copySamples();
    {
        // Adds the owner that the last vehicle names. The block closes the stream, and so writes
        // its buffer out, before the program reads the file.
        std::ofstream owners("registry/owners.txt", std::ios::binary | std::ios::app);
        owners << registry_files::owner(9, true, "Nine", "Street 9", "999");
    }
    const Finished text = runWithoutDisplay({"--check", "registry"});
    EXPECT_EQ(text.exitCode, 0) << text.out.toStdString();
    EXPECT_TRUE(text.out.endsWith(QStringLiteral("Saving every table would keep every record.\n")));
    const QJsonObject report = jsonReport(0);
    EXPECT_TRUE(report[QStringLiteral("keepsEveryRecord")].toBool());
    // The folder was given as "registry", but the report names it by its full path with symbolic
    // links resolved.
    EXPECT_EQ(report[QStringLiteral("folder")].toString(),
              QFileInfo(QStringLiteral("registry")).canonicalFilePath());
}

TEST_F(CommandLineTest, CheckReportsADirectoryUnderATableName) {
    copySamples();
    // The file has to go first, since a directory cannot be made under a name already taken.
    std::filesystem::remove("registry/owners.txt");
    std::filesystem::create_directory("registry/owners.txt");
    const QJsonObject report = jsonReport(1);
    const QJsonObject owners = tableIn(report, "owners");
    // The same obstacle is reported twice: as the reason the table could not be read, and as the
    // problem a save would meet when writing it.
    EXPECT_EQ(owners[QStringLiteral("status")].toString(), QStringLiteral("not-regular-file"));
    EXPECT_EQ(owners[QStringLiteral("writeProblem")][QStringLiteral("kind")].toString(),
              QStringLiteral("not-regular-file"));
    // With the owners unreadable, nothing can be said about which owner numbers exist, so the
    // transports name the file they could not be checked against.
    EXPECT_EQ(tableIn(report, "transports")[QStringLiteral("unreadableReference")].toString(),
              QStringLiteral("owners.txt"));
}

// FILE is taken from where the program was started, the table from FOLDER.
TEST_F(CommandLineTest, ExportCsvWritesTheTableToAFileOrStandardOutput) {
    std::filesystem::create_directory("registry");
    // The description holds a comma and quotation marks, the characters that force a CSV field to
    // be quoted and its quotes doubled, so the reader below gets it back whole only if both were
    // done.
    registry_files::writeTableFile(
        "registry/categories.txt",
        registry_files::category(ansiText("Б").str(), ansiText("Легковые, \"малые\"").str()));
    // The CSV name is relative and the table lies in another folder: a program that entered the
    // folder before resolving the name would leave the file in "registry", where the read below
    // does not look.
    const Finished toFile =
        runWithoutDisplay({"--export-csv", "categories", "categories.csv", "registry"});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    // Standard output stays empty when the CSV goes to a file.
    EXPECT_TRUE(toFile.out.isEmpty());
    const std::string written = readFile("categories.csv");
    const std::optional<csv_reader::Rows> rows = csv_reader::read(written);
    // Fatal, because the rows are dereferenced below.
    ASSERT_TRUE(rows.has_value()) << written;
    const csv_reader::Rows expected{{"Идентификатор", "Описание"}, {"Б", "Легковые, \"малые\""}};
    EXPECT_EQ(*rows, expected);

    // Without a folder argument the program works where it is started, so the same table must be
    // found from inside the folder.
    std::filesystem::current_path("registry");
    const Finished toOut = runWithoutDisplay({"--export-csv", "categories", "-"});
    EXPECT_EQ(toOut.exitCode, 0) << toOut.err.toStdString();
    // The output was decoded into a QString and is encoded again here, so equal bytes mean that
    // both ways write the same UTF-8 text.
    EXPECT_EQ(toOut.out.toUtf8().toStdString(), written);

    // The folder holds only the categories. The export still succeeds and writes the heading row
    // alone, ended by CR LF.
    const Finished vehicles = runWithoutDisplay({"--export-csv", "vehicles", "-"});
    EXPECT_EQ(vehicles.exitCode, 0) << vehicles.err.toStdString();
    EXPECT_EQ(vehicles.out.toUtf8().toStdString(),
              "Гос. номер,Номер тех. талона,Модель,Номер владельца\r\n");
}

namespace {

// The owners of the samples with the owner the last vehicle names, so that --check exits 0.
void writeCleanRegistry() {
    std::filesystem::create_directory("registry");
    for (const auto& entry : std::filesystem::directory_iterator(REGISTRY_SAMPLES_DIR)) {
        std::filesystem::copy_file(entry.path(), "registry" / entry.path().filename());
    }
    // Appending must follow the copying, which would throw on an owners.txt that is already there.
    // The stream is closed on return, so the program sees the whole record.
    std::ofstream owners("registry/owners.txt", std::ios::binary | std::ios::app);
    owners << registry_files::owner(9, true, "Nine", "Street 9", "999");
}

// The CSV of the owners of "registry", as exported to a regular file.
std::string ownersCsv() {
    // Relies on the export to a regular file being right; what the tests compare is another kind
    // of target against it.
    const Finished run = runWithoutDisplay({"--export-csv", "owners", "expected.csv", "registry"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::ifstream in("expected.csv", std::ios::binary);
    std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Removed again so that the helper leaves the test's folder as it found it.
    std::filesystem::remove("expected.csv");
    return csv;
}

// Uses lstat, which does not follow links, so a symbolic link put in the place of the node does
// not pass for it. Comparing the device number also rules out another character device under the
// same name.
bool isCharacterDevice(const std::string& path, dev_t device) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
           status.st_rdev == device;
}

}  // namespace

// More than a pipe's buffer of owners: the program waits for the reader as it writes.
TEST_F(CommandLineTest, ExportIntoAFifoStreamsIntoItAndKeepsIt) {
    writeCleanRegistry();
    {
        std::ofstream owners("registry/owners.txt", std::ios::binary | std::ios::app);
        // Adds 3000 owners, numbered from 100 to keep clear of the numbers already in use.
        for (std::uint32_t n = 100; n < 3100; ++n) {
            owners << registry_files::owner(n, true, "Owner " + std::to_string(n),
                                            "A street of some length, " + std::to_string(n),
                                            "555-" + std::to_string(n));
        }
    }
    const std::string expected = ownersCsv();
    // A pipe on Linux holds 64 KiB by default. Twice that makes sure the program has to block in
    // the middle of writing; a smaller export could fit whole and prove nothing about streaming.
    ASSERT_GT(expected.size(), 128u * 1024);
    ASSERT_EQ(::mkfifo("out.csv", 0600), 0);
    // Held open for reading and writing: the program's open never waits, and neither does a
    // read of the test, which ends once the program has ended and the FIFO is drained.
    const int fifo = ::open("out.csv", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Started without runWithoutDisplay, which waits for the end before it returns: here the test
    // must read while the program writes, or both would stand still.
    process.start(QStringLiteral(REGISTRY_PROGRAM),
                  {"--export-csv", "owners", "out.csv", "registry"});
    std::string received;
    char buffer[16384];
    bool finished = false;
    // Each round drains the FIFO and then gives the program up to 5 ms, for about 30 seconds in
    // all. An empty FIFO makes read fail at once rather than report the end, since the test holds
    // a writing end itself.
    for (int waited = 0; waited < 30000; waited += 5) {
        ssize_t got;
        while ((got = ::read(fifo, buffer, sizeof buffer)) > 0) received.append(buffer, got);
        // Tested after the drain and before the next wait, so that one more drain follows the
        // program's end and picks up what it wrote last.
        if (finished) break;
        finished = process.waitForFinished(5);
    }
    ::close(fifo);
    ASSERT_TRUE(finished);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Equal bytes show that nothing was lost, repeated or reordered while the writer was being
    // held up.
    EXPECT_EQ(received, expected);
    struct stat status {};
    // The name must still be a FIFO: an export that writes a temporary file and renames it over
    // the target would have left a regular file here.
    ASSERT_EQ(::lstat("out.csv", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Root may replace what stands in /dev, so the export must write into a device, never over
// it. A node of the test's own is tried first: a program that replaced it stops the test
// before it reaches the system's /dev/null.
TEST_F(CommandLineTest, ExportOntoACharacterDeviceWritesIntoItAndKeepsIt) {
    // Making a device node takes root's rights, so for other users the test is skipped rather than
    // failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "not root: a device node cannot be made, and /dev/null cannot be "
                        "replaced by this user anyway";
    }
    writeCleanRegistry();
    // Major 1, minor 3 is the null device on Linux: the node behaves as /dev/null does, but lies
    // in the test's folder.
    ASSERT_EQ(::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)), 0);
    for (const std::string path : {(dir_ / "null").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const Finished run =
            runWithoutDisplay({"--export-csv", "owners", QString::fromStdString(path), "registry"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_TRUE(isCharacterDevice(path, ::makedev(1, 3)));
    }
}

// A full disk, as /dev/full plays it: exit 1 and the reason, in words.
TEST_F(CommandLineTest, ExportOntoAFullDeviceExitsWithTheReason) {
    writeCleanRegistry();
    std::string full = "/dev/full";
    // Major 1, minor 7 is the full device on Linux, whose writes fail with ENOSPC. Other users
    // cannot make a node and write to the system's own.
    if (::geteuid() == 0) {  // a node of the test's own, which a fault may replace harmlessly
        ASSERT_EQ(::mknod("full", S_IFCHR | 0666, ::makedev(1, 7)), 0);
        full = (dir_ / "full").string();
    }
    const Finished run =
        runWithoutDisplay({"--export-csv", "owners", QString::fromStdString(full), "registry"});
    // A failed write ends with 1; the code 2 is kept for wrong arguments and for a window that
    // cannot open.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("No space left on device")))
        << run.err.toStdString();
    // The failure path must not remove or replace the target either.
    EXPECT_TRUE(isCharacterDevice(full, ::makedev(1, 7)));
}

TEST_F(CommandLineTest, StandardOutputOnAFullDeviceExitsWithTheReason) {
    writeCleanRegistry();
    // Covers each kind of output, the very short one of --version included: so few bytes can sit
    // in a buffer, and the error then shows only when the buffer is flushed.
    const QStringList cases[] = {
        {"--check", "registry"},
        {"--check", "--format=json", "registry"},
        {"--export-csv", "owners", "-", "registry"},
        {"--version"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        Start start;
        start.standardOutput = QStringLiteral("/dev/full");
        const Finished run = runWithoutDisplay(arguments, start);
        // The registry is clean, so --check would end with 0 here: the 1 comes from the failed
        // write alone.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vehicle-registry: cannot write ")));
        EXPECT_TRUE(run.err.contains(QStringLiteral("No space left on device")))
            << run.err.toStdString();
    }
}

// The program ignores SIGXFSZ, so a write past the limit fails with EFBIG instead of killing
// it; what stood under the name stays, and nothing is left beside it.
TEST_F(CommandLineTest, ExportUnderAFileSizeLimitExitsWithTheReasonAndLeavesNoPart) {
    // The registry is written before any limit applies; the limit is set in the child only.
    writeCleanRegistry();
    writeFile("out.csv", "before");
    Start start;
    // Files can grow to 100 bytes, less than the owners' CSV needs. The limit outlives the exec
    // and concerns regular files, so the message on standard error still gets through its pipe.
    start.inChild = [] {
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    // One name is taken and the other is free: the first shows that old content survives, the
    // second that no partial file appears.
    for (const char* name : {"out.csv", "new.csv"}) {
        SCOPED_TRACE(name);
        const Finished run = runWithoutDisplay({"--export-csv", "owners", name, "registry"}, start);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("File too large"))) << run.err.toStdString();
    }
    EXPECT_EQ(readFile("out.csv"), "before");
    // The complete listing: neither new.csv nor a temporary file may be there besides what the
    // test made itself.
    EXPECT_EQ(entries(), (std::vector<std::string>{"out.csv", "registry"}));
}

// Qt would abort with its own English message; the program says why in the window's language.
TEST_F(CommandLineTest, WindowWithoutADisplaySaysSoAndExitsWithTwo) {
    std::filesystem::create_directory("registry");
    struct Case {
        const char* display;   // nullptr: none
        const char* platform;  // nullptr: Qt's default
    };
    // No display at all, a display number that no server is expected to answer, and no platform
    // named, where Qt chooses by itself.
    const Case cases[] = {{nullptr, "xcb"}, {":9797", "xcb"}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "no DISPLAY");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three are removed first, so that a case sees only what it sets and nothing of the
        // desktop the tests run on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (c.display)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        if (c.platform) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(REGISTRY_PROGRAM), {QStringLiteral("registry")});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Qt's own reaction to a platform it cannot load is to abort, which would show here as a
        // crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8("нет дисплея"))) << err.toStdString();
        // The program's name and its options are Latin in any language. With them taken out, a
        // Latin letter that remains can only come from an untranslated message, such as Qt's own.
        QString words = err;
        for (const char* name : {"vehicle-registry", "--check", "--export-csv"}) {
            words.remove(QString::fromLatin1(name));
        }
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << err.toStdString();
    }
}

// QProcess needs an application object. The core one is enough, as windows are opened only by the
// programs started, so the tests themselves need no display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
