#include "platform/widgets/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace {

constexpr const char* kCodec = "windows-1251";

// Opened once: the converter is looked up by name, which is not cheap, and the view decodes
// every cell it paints. A single-byte decoder keeps no state between calls, and every byte
// has a character, so it never needs a reset (which would close the converter). Only the
// GUI thread converts.
QStringDecoder& decoder() {
    static QStringDecoder instance(kCodec, QStringConverter::Flag::Stateless);
    if (!instance.isValid()) throw std::runtime_error("no windows-1251 converter in Qt");
    return instance;
}

}  // namespace

QString toQString(const AnsiString& text) {
    return decoder().decode(QByteArrayView(text.c_str(), text.Length()));
}

std::optional<AnsiString> toAnsiString(const QString& text) {
    // A fresh encoder each time: its error flag is sticky. Encoding happens only for what
    // the user enters, so the cost does not matter.
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) throw std::runtime_error("no windows-1251 converter in Qt");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    AnsiString ansi(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The encoder may substitute a character without flagging it; a text that does not come
    // back as itself was not held.
    if (toQString(ansi) != text) return std::nullopt;
    return ansi;
}

namespace {

// Calls visit with each character of text (a surrogate pair is one) and whether it has a code.
template <class Visit>
void forEachCharacter(const QString& text, Visit&& visit) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        visit(character, toAnsiString(character).has_value());
        i += length;
    }
}

}  // namespace

QString charactersWithoutCode(const QString& text) {
    QString missing;
    forEachCharacter(text, [&](const QString& character, bool coded) {
        if (!coded && !missing.contains(character)) missing += character;
    });
    return missing;
}

QString withoutCharactersWithoutCode(const QString& text) {
    QString kept;
    forEachCharacter(text, [&](const QString& character, bool coded) {
        if (coded) kept += character;
    });
    return kept;
}

AnsiString ansiText(const char* utf8) {
    std::optional<AnsiString> ansi = toAnsiString(QString::fromUtf8(utf8));
    if (!ansi) throw std::logic_error("text without a Windows-1251 form");
    return *ansi;
}
