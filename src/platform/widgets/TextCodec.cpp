#include "platform/widgets/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace {

constexpr const char* kCodec = "windows-1251";

// Opened once: the converter is looked up by name, which is not cheap, and the view decodes
// every cell it paints. Only the GUI thread converts.
QStringDecoder& decoder() {
    static QStringDecoder instance(kCodec, QStringConverter::Flag::Stateless);
    if (!instance.isValid()) throw std::runtime_error("no windows-1251 converter in Qt");
    return instance;
}

QStringEncoder& encoder() {
    static QStringEncoder instance(kCodec, QStringConverter::Flag::Stateless);
    if (!instance.isValid()) throw std::runtime_error("no windows-1251 converter in Qt");
    return instance;
}

}  // namespace

QString toQString(const AnsiString& text) {
    QStringDecoder& converter = decoder();
    converter.resetState();
    return converter.decode(QByteArrayView(text.c_str(), text.Length()));
}

std::optional<AnsiString> toAnsiString(const QString& text) {
    QStringEncoder& converter = encoder();
    converter.resetState();  // the error flag is sticky
    QByteArray bytes = converter.encode(text);
    if (converter.hasError()) return std::nullopt;
    AnsiString ansi(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The encoder may substitute a character without flagging it; a text that does not come
    // back as itself was not held.
    if (toQString(ansi) != text) return std::nullopt;
    return ansi;
}

AnsiString ansiText(const char* utf8) {
    std::optional<AnsiString> ansi = toAnsiString(QString::fromUtf8(utf8));
    if (!ansi) throw std::logic_error("text without a Windows-1251 form");
    return *ansi;
}
