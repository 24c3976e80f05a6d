#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/window/SaveMerge.h"
#include "app/window/Unit1.h"

// The question or dialog the form's merging has open, waited for up to two seconds (it is
// opened without blocking); nullptr if none came.
inline QWidget* openQuestion(const TForm1& form) {
    (void)QTest::qWaitFor([&] { return form.merge().openQuestion() != nullptr; }, 2000);
    QWidget* open = form.merge().openQuestion();
    if (open != nullptr) (void)QTest::qWaitForWindowExposed(open);
    return open;
}

// A key pressed where the focus of dialog is, and what it queued done.
inline void pressIn(QWidget& dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// The button of dialog with this text pressed as from the keyboard: the focus put on it,
// then Space; returns false when it has no such button.
inline bool pressButton(QWidget& dialog, const char* utf8) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->text() != QString::fromUtf8(utf8)) continue;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

// Answers the question the form has open with the button of this text; false if there is
// none.
inline bool answer(const TForm1& form, const char* utf8) {
    QWidget* open = openQuestion(form);
    return open != nullptr && pressButton(*open, utf8);
}
