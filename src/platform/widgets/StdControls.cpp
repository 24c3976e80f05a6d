/*
 * Passes the user's clicks and choices on to handlers the form assigns, and draws a panel's
 * caption. The button and the list look their handler up when the signal comes, so it may be set,
 * replaced or left empty after construction.
 */
#include "platform/widgets/StdControls.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void TPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    // The frame goes first, so that the caption is drawn over it.
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) OnClick(this);
    });
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // With wheel focus, turning the wheel would focus the list first and so pass the hasFocus test
    // in wheelEvent.
    setFocusPolicy(Qt::StrongFocus);  // not by the wheel
    connect(this, &QComboBox::activated, this, [this](int /*index*/) {
        if (OnSelect) {
            OnSelect(this);
        } else if (OnChange) {
            OnChange(this);
        }
    });
}

void TComboBox::setItemIndex(int index) {
    // activated is raised only by the user; blocking keeps any other listener quiet too.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void TComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // An ignored event goes on to the parent widget, which can scroll instead.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
