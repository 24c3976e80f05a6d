#include "platform/widgets/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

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

namespace {

// The bytes of text as the converter gives them, checked by decoding them again: the
// converter may substitute a character without flagging it. A fresh encoder each time: its
// error flag is sticky.
std::optional<AnsiString> encodedByConverter(const QString& text) {
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) throw std::runtime_error("no windows-1251 converter in Qt");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    AnsiString ansi(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (toQString(ansi) != text) return std::nullopt;
    return ansi;
}

// The byte of each UTF-16 unit that has one, -1 for the others. The code page holds one
// character per byte and keeps no state, so a text's bytes are its characters' bytes in
// turn: the table, made once from the converter, encodes as the converter does, without
// looking it up by name for every cell of a paste of many rows.
const std::array<std::int16_t, 0x10000>& byteOfUnit() {
    static const auto table = [] {
        auto units = std::make_unique<std::array<std::int16_t, 0x10000>>();
        units->fill(-1);
        for (int byte = 0; byte < 256; ++byte) {
            const QString character = toQString(AnsiString(std::string(1, static_cast<char>(byte))));
            if (character.size() != 1) continue;
            const std::optional<AnsiString> encoded = encodedByConverter(character);
            if (encoded && encoded->Length() == 1 &&
                static_cast<unsigned char>(encoded->str()[0]) == byte) {
                (*units)[character[0].unicode()] = static_cast<std::int16_t>(byte);
            }
        }
        return units;
    }();
    return *table;
}

}  // namespace

std::optional<AnsiString> toAnsiString(const QString& text) {
    const std::array<std::int16_t, 0x10000>& units = byteOfUnit();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar unit : text) {
        const std::int16_t byte = units[unit.unicode()];
        if (byte < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(byte));
    }
    return AnsiString(std::move(bytes));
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
