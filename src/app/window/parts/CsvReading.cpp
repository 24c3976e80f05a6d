/*
 * Turns the bytes of a CSV file into rows of texts in three passes: the bytes are decoded into one
 * text, the first line of that text tells the separator, and a walk over its characters cuts it
 * into fields and rows. The walk carries one state, whether it is inside quotes, where separators
 * and line ends are plain text.
 */
#include "app/window/parts/CsvReading.h"

#include <QStringDecoder>
#include <array>

#include "platform/widgets/TextCodec.h"

namespace {

QString decode(QByteArray bytes, CsvText::Encoding& encoding) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = CsvText::Encoding::Utf8;
        return QString::fromUtf8(bytes.mid(3));
    }
    // Stateless makes a sequence cut off at the end of bytes an error too; otherwise it would be
    // held back for a next call and the text taken as valid.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        encoding = CsvText::Encoding::Utf8;
        return text;
    }
    encoding = CsvText::Encoding::Windows1251;
    return toQString(AnsiString(bytes.toStdString()));
}

char separatorOf(const QString& text) {
    constexpr std::array<char, 3> kCandidates{';', ',', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        for (std::size_t k = 0; k < kCandidates.size(); ++k) {
            if (c == kCandidates[k]) ++counts[k];
        }
    }
    std::size_t best = 1;  // ',' unless another is found more often
    // Only a higher count wins: "a;b,c" counts 1, 1 and 0, and ',' stays.
    for (std::size_t k = 0; k < kCandidates.size(); ++k) {
        if (counts[k] > counts[best]) best = k;
    }
    return kCandidates[best];
}

}  // namespace

CsvText readCsv(const QByteArray& bytes) {
    CsvText csv;
    const QString text = decode(bytes, csv.encoding);
    csv.separator = separatorOf(text);
    const QChar separator(csv.separator);

    QStringList row;
    QString field;
    bool quoted = false;
    bool lineHasText = false;  // the line holds anything, even an empty quoted field
    const auto endLine = [&] {
        if (lineHasText || !row.isEmpty()) {
            row.push_back(field);
            csv.rows.push_back(row);
        } else {
            csv.rows.push_back(QStringList{QString()});  // an empty line is a row of one blank
        }
        row.clear();
        field.clear();
        lineHasText = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote opens quoting in the middle of a field as well: ab"c;d" reads as the one field
        // abc;d.
        if (c == '"') {
            quoted = true;
            lineHasText = true;
        } else if (c == separator) {
            row.push_back(field);
            field.clear();
            lineHasText = true;
        } else if (c == '\r' || c == '\n') {
            // CRLF is one line end; taken as two it would put a blank row after each line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endLine();
        } else {
            field += c;
            lineHasText = true;
        }
    }
    // A last line without a line end is still a row, while a text that ends with one adds nothing
    // here.
    if (lineHasText || !row.isEmpty() || !field.isEmpty()) endLine();
    return csv;
}
