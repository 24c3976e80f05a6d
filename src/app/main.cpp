// The program: the command line, then the check or the CSV export without a window, or the
// application object, the main form and the message loop.
#include <QCoreApplication>
#include <cstdio>

#include "app/TableChoices.h"
#include "app/cli/CheckReport.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CsvExport.h"
#include "app/window/Unit1.h"
#include "platform/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "storage/AtomicFile.h"

namespace {

// Reads the command line with a core application only, so that --help, --version and a
// mistake are answered where no display can be opened.
CommandLine readCommandLine(int& argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("vehicle-registry"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REGISTRY_VERSION));
    QCoreApplication core(argc, argv);
    CommandLine command = parseCommandLine(QCoreApplication::arguments());
    if (!command.exitCode && command.folder) {
        QString failure = enterFolder(*command.folder);
        if (!failure.isEmpty()) {
            command.exitCode = kExitUsage;
            command.text = failure;
        }
    }
    return command;
}

// The work of --check and --export-csv, which needs no window.
int runWithoutWindow(const CommandLine& command) {
    if (command.action == CommandLine::Action::Check) {
        const CheckReport report = checkRegistryReport(command.json);
        std::fwrite(report.text.constData(), 1, static_cast<std::size_t>(report.text.size()),
                    stdout);
        return report.keepsEveryRecord ? 0 : kExitProblem;
    }
    const CsvExport exported = exportCsv(tableChoice(command.table), command.output);
    if (!exported.message.isEmpty()) {
        std::fputs(("vehicle-registry: " + exported.message + u'\n').toLocal8Bit().constData(),
                   stderr);
    }
    return exported.written ? 0 : kExitProblem;
}

}  // namespace

int main(int argc, char** argv) {
    // A save past the file-size limit then fails with EFBIG instead of killing the process.
    ignoreFileSizeSignal();
    const CommandLine command = readCommandLine(argc, argv);
    if (command.exitCode) {
        std::FILE* stream = *command.exitCode == 0 ? stdout : stderr;
        std::fputs(command.text.toLocal8Bit().constData(), stream);
        return *command.exitCode;
    }
    if (command.action != CommandLine::Action::Window) return runWithoutWindow(command);

    TApplication application(argc, argv);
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
