// The program: the application object, the main form, the message loop; exit code 0.
#include "app/Unit1.h"
#include "platform/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "storage/AtomicFile.h"

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(exception);
    } catch (...) {
        // Whatever else escapes is shown as an exception with an empty message.
        try {
            throw Exception("");
        } catch (Exception& exception) {
            Application->ShowException(exception);
        }
    }
    return 0;
}
