#include "app/window/parts/StatusLine.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/widgets/ToolTipText.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(StatusLine)
};

// What a label's text needs besides its advance: the overhang of its first and last letters.
constexpr int kSlack = 4;
// As much of the folder as stays in sight however long the message is: a sign that it is
// there (the title names it too, the tooltip holds it whole), the rest of the room the
// message's.
constexpr int kLeastPathChars = 6;
// Where the message begins, as the status bar's own messages did.
constexpr int kMessageIndent = 4;

bool inNumber(QChar c) { return c.isDigit() || c == QChar(0x00A0); }

// Text cut to fit, as elided ends it ("…"), but never inside a number: «записей: 1…» would
// read as one record. The number then goes whole, with the blanks before it.
QString cutOutsideNumbers(const QString& text, const QString& elided) {
    if (!elided.endsWith(QChar(0x2026))) return elided;
    qsizetype kept = elided.size() - 1;
    if (kept >= text.size() || !inNumber(text[kept]) || kept == 0 || !inNumber(text[kept - 1])) {
        return elided;
    }
    while (kept > 0 && inNumber(text[kept - 1])) --kept;
    while (kept > 0 && text[kept - 1].isSpace()) --kept;
    return text.left(kept) + QChar(0x2026);
}

QLabel* plainLabel(QStatusBar& bar, const char* name) {
    auto* label = new QLabel(&bar);
    label->setObjectName(QString::fromLatin1(name));
    // A cell text or a folder holding "<b>" is shown as it is, not as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

StatusLine::StatusLine(QStatusBar& bar)
    : QObject(&bar),
      bar_(bar),
      place_(plainLabel(bar, "place")),
      messageLabel_(plainLabel(bar, "message")) {
    // Not a temporary message of the status bar's own, whose text is cut without a sign where
    // the permanent part begins; a hint shown there (a menu's) still hides it for a while.
    messageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    messageLabel_->setContentsMargins(kMessageIndent, 0, 0, 0);
    bar.addWidget(messageLabel_, 1);
    bar.addPermanentWidget(place_);
    // Adds no control to the bar: its room is the message's and the place's.
    messageLabel_->setCursor(Qt::PointingHandCursor);
    if (QWidget* window = bar.window()) {
        auto* key = new QShortcut(historyKey(), window);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, &StatusLine::showHistory);
    }
    messageLabel_->installEventFilter(this);
}

QStringList StatusLine::history() const {
    QStringList lines;
    for (const auto& [when, text] : history_) {
        lines.push_back(when.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text);
    }
    return lines;
}

void StatusLine::showHistory() {
    QDialog dialog(bar_.window());
    dialog.setWindowTitle(
        Text::tr("Последние сообщения (%1)").arg(historyKey().toString(QKeySequence::NativeText)));
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("messages"));
    text->setReadOnly(true);
    const QStringList lines = history();
    text->setPlainText(lines.isEmpty() ? Text::tr("Сообщений пока не было.")
                                       : lines.join(QStringLiteral("\n")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(560, 300);
    text->setFocus();
    dialog.exec();
}

void StatusLine::setMessage(const QString& text) {
    ++said_;
    message_ = text;
    if (!text.isEmpty()) {
        history_.emplace_front(QDateTime::currentDateTime(), text);
        if (history_.size() > kHistory) history_.pop_back();
    }
    bar_.setToolTip(text.isEmpty() ? QString() : toolTipText({text}));
    fit();
}

void StatusLine::setProgress(const QString& text) {
    message_ = text;
    bar_.setToolTip(text.isEmpty() ? QString() : toolTipText({text}));
    fit();
}

void StatusLine::setPlace(const QString& lead, const QString& path) {
    lead_ = lead;
    path_ = path;
    fit();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == messageLabel_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        fit();
    }
    if (watched == messageLabel_ && event->type() == QEvent::MouseButtonRelease) showHistory();
    return QObject::eventFilter(watched, event);
}

void StatusLine::fit() {
    if (messageLabel_->isHidden()) return;  // a hint is in its place; fitted when it comes back
    const QFontMetrics metrics = place_->fontMetrics();
    const QString whole = lead_ + path_;
    if (!messageLabel_->isVisible()) {
        // Not laid out yet: the widths are not the ones it will have.
        place_->setMinimumWidth(0);
        place_->setMaximumWidth(QWIDGETSIZE_MAX);
        place_->setText(whole);
        place_->setToolTip(QString());
        messageLabel_->setText(message_);
        return;
    }
    // The message label takes whatever the place leaves, so the two widths add up to the
    // room of both, however it is shared.
    const int room = messageLabel_->width() + place_->width();
    const int leadWidth = metrics.horizontalAdvance(lead_);
    // A text is cut only where it does not fit: elidedText measures finer than whole pixels
    // and may cut one that is given just its rounded advance.
    const int wholeWidth = leadWidth + metrics.horizontalAdvance(path_) + kSlack;
    const int least =
        std::min(wholeWidth, leadWidth + kLeastPathChars * metrics.averageCharWidth() + kSlack);
    const QFontMetrics messageMetrics = messageLabel_->fontMetrics();
    const int needed = message_.isEmpty()
                           ? 0
                           : kMessageIndent + messageMetrics.horizontalAdvance(message_) + kSlack;
    const int width = std::clamp(room - needed, least, wholeWidth);
    if (place_->minimumWidth() != width || place_->maximumWidth() != width) {
        place_->setFixedWidth(width);
    }
    const QString path = width == wholeWidth ? path_
                                             : metrics.elidedText(path_, Qt::ElideMiddle,
                                                                  width - kSlack - leadWidth);
    place_->setText(lead_ + path);
    place_->setToolTip(path == path_ ? QString() : toolTipText({whole}));
    const int messageRoom = room - width;
    messageLabel_->setText(
        messageRoom >= needed
            ? message_
            : cutOutsideNumbers(message_,
                                messageMetrics.elidedText(message_, Qt::ElideRight,
                                                          messageRoom - kMessageIndent - kSlack)));
}
