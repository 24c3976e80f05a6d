#pragma once

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <functional>

// The standard controls the form uses, with the members and events of the old ones.

using TObject = QObject;
using TComponent = QObject;
// An event handler: it is given the control that raised the event.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A raised panel that shows its caption in its middle (where its children leave room).
class TPanel : public QFrame {
  public:
    explicit TPanel(QWidget* parent);
    void setCaption(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
};

class TButton : public QPushButton {
  public:
    explicit TButton(QWidget* parent);
    // Raised when the user presses the button (mouse, space, or click()).
    TNotifyEvent OnClick;
};

// A choose-only drop-down list.
class TComboBox : public QComboBox {
  public:
    explicit TComboBox(QWidget* parent);

    // The chosen item from 0, or -1 for none.
    int ItemIndex() const { return currentIndex(); }
    // Setting it from code raises no event.
    void setItemIndex(int index);

    // A choice by the user (the same item again included) raises OnSelect if it is set,
    // otherwise OnChange: one event per choice, so a handler bound to both runs once.
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

  protected:
    // The wheel changes the choice only while the list has the focus: a wheel turned to
    // scroll the window must not reload another table on its way.
    void wheelEvent(QWheelEvent* event) override;
};
