/*
 * Passes the window's bytes to the command line's file writer and turns the outcome into a text
 * for the user, empty on success. A system error is reported before any refusal is looked at.
 */
#include "app/window/parts/WindowOutput.h"

#include <QCoreApplication>
#include <QFile>

#include "app/cli/OutputFile.h"
#include "app/window/parts/StatusReport.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(WindowOutput)
};
}  // namespace

QString writeWindowOutput(const QString& path, const QByteArray& bytes) {
    const OutputResult written = writeOutputFile(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (written.error) return systemErrorText(*written.error);
    switch (written.refusal) {
        case OutputResult::Refusal::None:
            return {};
        case OutputResult::Refusal::Folder:
            return Text::tr("«%1» — папка, файл не записан").arg(path);
        case OutputResult::Refusal::BlockDevice:
        case OutputResult::Refusal::Socket:
        case OutputResult::Refusal::Changed:
            // These refusals share the text after the switch. With no default here, a compiler can
            // warn when an enumerator is added.
            break;
    }
    return Text::tr("«%1» — не обычный файл, он не записан").arg(path);
}
