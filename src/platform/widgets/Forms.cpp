/*
 * Gives forms their client area and runs the application around the forms it owns. notify() holds
 * back the first exception an event handler throws and ends the loop; Run() then throws it again,
 * outside Qt's own code.
 */
#include "platform/widgets/Forms.h"

#include <QLayout>
#include <QMessageBox>

#include "platform/widgets/TextCodec.h"

TApplication* Application = nullptr;

TForm::TForm(TComponent* /*owner*/) : QMainWindow(nullptr), client_(new QWidget(this)) {
    setCentralWidget(client_);
}

void TForm::layOut() { layout()->activate(); }

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();  // the forms go while the Qt application still exists
    Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Run() {
    if (!pending_ && !forms_.empty()) {
        forms_.front()->show();
        exec();
    }
    // Emptied as it is thrown, so that a later Run() does not throw it again. One held before the
    // loop began skips the loop.
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

void TApplication::ShowException(const Exception& exception) {
    QWidget* owner = forms_.empty() ? nullptr : forms_.front().get();
    QMessageBox::critical(owner, applicationDisplayName(), toQString(exception.Message));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!pending_) pending_ = std::current_exception();
        exit(0);
        return true;
    }
}
