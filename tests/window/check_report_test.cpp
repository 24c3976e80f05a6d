// The --check report says of each left-out row what the window says of it: a reference that
// named nothing is an unfilled field only when the file holds no key there.
#include <gtest/gtest.h>

#include <QString>

#include "RegistryFiles.h"
#include "WorkDir.h"
#include "app/cli/CheckReport.h"

namespace {
class CheckReportTest : public WorkDirTest {};
}  // namespace

TEST_F(CheckReportTest, UnresolvedReferenceIsUnfilledOnlyWhenTheFileHoldsNoKey) {
    using namespace registry_files;
    writeSmallRegistry();
    writeTableFile("transports.txt",
                   transport("A001", "4", "Sedan X", "") + transport("A002", "4", "Sedan X", "99"));
    const CheckReport report = checkRegistryReport(false);
    EXPECT_FALSE(report.keepsEveryRecord);
    const QString text = QString::fromUtf8(report.text);
    EXPECT_TRUE(text.contains(QString::fromUtf8(
        "  record 1 is left out by a save: Строка не будет сохранена: не заполнено поле "
        "«Номер владельца».\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(
        "  record 2 is left out by a save: Строка не будет сохранена: поле «Номер владельца»: "
        "нет владельца с таким номером.\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  record 1 (line 1): owner \"\" names no record")));
    EXPECT_TRUE(text.contains(QStringLiteral("  record 2 (line 9): owner \"99\" names no record")));
}
