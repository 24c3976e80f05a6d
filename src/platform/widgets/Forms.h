#pragma once

#include <QApplication>
#include <QWidget>
#include <exception>
#include <memory>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/widgets/StdControls.h"

// A top-level window. The derived form builds its controls in its constructor and sets
// OnCreate; whoever creates the form then calls DoCreate once (TApplication::CreateForm does).
class TForm : public QWidget {
  public:
    explicit TForm(TComponent* owner);

    // Raises OnCreate, if set.
    void DoCreate();

    TNotifyEvent OnCreate;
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
