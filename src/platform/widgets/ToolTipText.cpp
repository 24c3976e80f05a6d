#include "platform/widgets/ToolTipText.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QToolTip>

namespace {

// The widest line before a break: about what Qt itself allows a tooltip.
constexpr int kLineChars = 80;

// The lines that line breaks into at width in font, escaped for rich text.
QStringList brokenLines(const QString& line, const QFont& font, qreal width) {
    if (line.isEmpty()) return {QString()};
    QStringList lines;
    QTextLayout layout(line, font);
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
        part.setLineWidth(width);
        // The spaces a line was broken at would only widen it.
        QString text = line.mid(part.textStart(), part.textLength());
        while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
        lines.push_back(text.toHtmlEscaped());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

QString toolTipText(const QStringList& texts) {
    if (texts.isEmpty()) return {};
    const QFont font = QToolTip::font();
    const qreal width = kLineChars * QFontMetricsF(font).averageCharWidth();
    QString rich;
    for (const QString& text : texts) {
        QStringList lines;
        for (const QString& line : text.split(u'\n')) lines += brokenLines(line, font, width);
        // "pre": Qt breaks none of these lines again.
        rich += "<p style='white-space:pre'>" + lines.join("<br>") + "</p>";
    }
    return rich;
}
