#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <exception>
#include <memory>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/widgets/StdControls.h"

// A top-level window with room for a menu bar and a status bar around its client area. The
// derived form builds its controls, children of clientArea(), in its constructor and sets
// OnCreate; whoever creates the form then calls DoCreate once (TApplication::CreateForm does).
class TForm : public QMainWindow {
  public:
    explicit TForm(TComponent* owner);

    // The part of the window between the menu bar and the status bar, owned by the form.
    QWidget* clientArea() const { return client_; }
    // Lays the window out at its present size before it is shown, so that clientArea() has
    // the size the controls are then placed at.
    void layOut();

    // Raises OnCreate, if set.
    void DoCreate();

    TNotifyEvent OnCreate;

  private:
    QWidget* client_;
};

// The application object: the Qt application, the forms it owns and the top-level
// exception handling. Exactly one exists; Application points to it while it lives.
class TApplication : public QApplication {
  public:
    // argc and argv must outlive the object, as for QApplication.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize();

    // Creates a form of class T, owned by the application, stores it in reference and
    // raises its OnCreate. The first form created is the main form.
    template <class T>
    void CreateForm(T*& reference) {
        auto form = std::make_unique<T>(this);
        reference = form.get();
        forms_.push_back(std::move(form));
        reference->DoCreate();
    }

    // Shows the main form and runs the message loop until it is closed. An exception thrown
    // by an event handler ends the loop and is thrown again from here.
    void Run();

    // Shows the exception's message in the standard error dialog and waits for the user.
    void ShowException(const Exception& exception);

    // Catches what an event handler throws: Qt cannot carry an exception through its loop.
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::vector<std::unique_ptr<TForm>> forms_;
    std::exception_ptr pending_;
};

extern TApplication* Application;
