// The program: the command line, then the check or the CSV export without a window, or the
// application object, the main form and the message loop.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "app/LargeBlocks.h"
#include "app/TableChoices.h"
#include "app/Translations.h"
#include "app/cli/CheckReport.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CsvExport.h"
#include "app/cli/DatabaseCommands.h"
#include "app/cli/OutputFile.h"
#include "app/window/Unit1.h"
#include "app/window/parts/QtTranslation.h"
#include "app/window/parts/WindowSettings.h"
#include "db/DatabasePlace.h"
#include "platform/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "storage/AtomicFile.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(main)
};

// Reads the command line under a core application only, so that --help, --version and a
// mistake are answered where no display can be opened.
CommandLine readCommandLine() {
    CommandLine command = parseCommandLine(QCoreApplication::arguments());
    if (!command.exitCode && command.folder) {
        // An export makes the folder it writes into.
        if (command.action == CommandLine::Action::ExportDatabase) QDir().mkpath(*command.folder);
        QString failure = enterFolder(*command.folder);
        if (!failure.isEmpty()) {
            command.exitCode = kExitUsage;
            command.text = failure;
        }
    }
    return command;
}

void printError(const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

// Writes text to standard output and closes it: 0, or kExitProblem with the reason on
// standard error.
int finishStandardOutput(const QByteArray& text, const QString& what) {
    std::optional<SystemError> error = writeStandardOutput(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!error) error = closeStandardOutput();
    if (!error) return 0;
    printError(Text::tr("vehicle-registry: cannot write %1 to standard output: %2\n")
                   .arg(what, QString::fromLocal8Bit(callAndReason(*error))));
    return kExitProblem;
}

// The work of --check, --export-csv and the database commands, which needs no window.
int runWithoutWindow(const CommandLine& command) {
    if (command.database) {
        const DatabaseCommandResult done = runDatabaseCommand(command);
        if (!done.err.isEmpty()) printError("vehicle-registry: " + done.err + u'\n');
        const int written = finishStandardOutput(done.out, Text::tr("the report"));
        return written ? written : done.exitCode;
    }
    if (command.action == CommandLine::Action::Check) {
        const CheckReport report = checkRegistryReport(command.json);
        const int written = finishStandardOutput(report.text, Text::tr("the report"));
        return written ? written : report.keepsEveryRecord ? 0 : kExitProblem;
    }
    const CsvExport exported = exportCsv(tableChoice(command.table), command.output);
    if (!exported.message.isEmpty()) {
        printError("vehicle-registry: " + exported.message + u'\n');
    }
    if (exported.written && command.output == QStringLiteral("-")) {
        return finishStandardOutput({}, Text::tr("the CSV"));
    }
    return exported.written ? 0 : kExitProblem;
}

// Qt's messages while the application object connects to the display: held back, since a
// display that cannot be had ends in a fatal message and an abort, where the program says
// so in the user's language instead (noDisplay, translated while the core application was).
QStringList heldMessages;
QString noDisplay;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        heldMessages.push_back(qFormatLogMessage(type, context, message));
        return;
    }
    printError(noDisplay);
    std::_Exit(kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
    mapLargeBlocksApart();
    // A save past the file-size limit then fails with EFBIG instead of killing the process.
    ignoreFileSizeSignal();
    QCoreApplication::setApplicationName(QStringLiteral("vehicle-registry"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REGISTRY_VERSION));
    const Language language = languageOf(QLocale::system());
    auto core = std::make_unique<QCoreApplication>(argc, argv);
    installTranslations(*core, language);
    const CommandLine command = readCommandLine();
    if (command.exitCode) {
        if (*command.exitCode == 0)
            return finishStandardOutput(command.text.toLocal8Bit(), Text::tr("the text"));
        printError(command.text);
        return *command.exitCode;
    }
    if (command.action != CommandLine::Action::Window) return runWithoutWindow(command);
    // The window on a database: opened before the form, which loads its first table from it.
    if (command.database) {
        std::string error;
        std::shared_ptr<DatabasePlace> place =
            DatabasePlace::open(command.database->toStdString(), error);
        if (!place) {
            printError(QStringLiteral("vehicle-registry: cannot open the database: %1\n")
                           .arg(QString::fromStdString(error).trimmed()));
            return kExitUsage;
        }
        setRegistryPlace(std::move(place));
    }
    noDisplay = noDisplayText();
    core.reset();  // the window's application takes its place

    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    TApplication application(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : heldMessages) printError(message + u'\n');
    heldMessages.clear();
    installTranslations(application, language);
    // The window stays Russian on a locale it has no texts for; Qt's own dialogs follow it.
    std::unique_ptr<QTranslator> qtTexts;
    if (language == Language::Other) qtTexts = installQtTranslation();
    // The window opens in the most recent folder: the one given, or else the one used last.
    if (command.folder) WindowSettings().addRecentFolder(QDir::currentPath());
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(exception);
    } catch (...) {
        // Whatever else escapes is shown as an exception with an empty message.
        try {
            throw Exception("");
        } catch (Exception& exception) {
            Application->ShowException(exception);
        }
    }
    return 0;
}
