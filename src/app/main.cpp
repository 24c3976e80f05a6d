// The program: the command line, the application object, the main form, the message loop.
#include <QCoreApplication>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Unit1.h"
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
        if (!failure.isEmpty()) command = {kExitUsage, failure, {}};
    }
    return command;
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
