#include "app/window/parts/WindowOutput.h"

#include <QFile>

#include "app/cli/OutputFile.h"
#include "app/window/parts/StatusReport.h"

QString writeWindowOutput(const QString& path, const QByteArray& bytes) {
    const OutputResult written = writeOutputFile(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (written.error) return systemErrorText(*written.error);
    switch (written.refusal) {
        case OutputResult::Refusal::None:
            return {};
        case OutputResult::Refusal::Folder:
            return QString::fromUtf8("«%1» — папка, файл не записан").arg(path);
        case OutputResult::Refusal::BlockDevice:
        case OutputResult::Refusal::Socket:
        case OutputResult::Refusal::Changed:
            break;
    }
    return QString::fromUtf8("«%1» — не обычный файл, он не записан").arg(path);
}
