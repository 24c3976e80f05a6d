#include "app/window/parts/StatusLine.h"

#include <QEvent>
#include <algorithm>

#include "platform/widgets/ToolTipText.h"

namespace {

// What a label's text needs besides its advance: the overhang of its first and last letters.
constexpr int kSlack = 4;
// As much of the folder as stays in sight however long the message is: a sign that it is
// there (the title names it too, the tooltip holds it whole), the rest of the room the
// message's.
constexpr int kLeastPathChars = 6;
// Where the message begins, as the status bar's own messages did.
constexpr int kMessageIndent = 4;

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
    messageLabel_->installEventFilter(this);
}

void StatusLine::setMessage(const QString& text) {
    ++said_;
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
    messageLabel_->setText(messageRoom >= needed
                               ? message_
                               : messageMetrics.elidedText(message_, Qt::ElideRight,
                                                           messageRoom - kMessageIndent - kSlack));
}
