// The application object's top-level handling, in a process of its own: it needs to be the
// one Qt application.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/widgets/Forms.h"

namespace {

class ThrowingForm : public TForm {
  public:
    explicit ThrowingForm(TComponent* owner) : TForm(owner) {
        OnCreate = [this](TObject*) {
            button = new TButton(this);
            button->OnClick = [](TObject*) { throw Exception("Сбой"); };
            // Pressed once the loop runs, as a user would.
            QTimer::singleShot(0, button, [this] { button->click(); });
        };
    }
    TButton* button = nullptr;
};

}  // namespace

TEST(ApplicationTest, ExceptionFromAHandlerEndsTheLoopAndIsThrownFromRun) {
    ThrowingForm* form = nullptr;
    Application->Initialize();
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->button, nullptr);
    try {
        Application->Run();
        FAIL() << "Run returned normally";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.Message, AnsiString("Сбой"));
    }
    EXPECT_TRUE(form->isVisible());  // Run showed the main form
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
