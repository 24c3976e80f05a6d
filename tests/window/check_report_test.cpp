// The --check report says of each left-out row what the window says of it: a reference that
// named nothing is an unfilled field only when the file holds no key there.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "RegistryFiles.h"
#include "WorkDir.h"
#include "app/cli/CheckReport.h"
#include "app/cli/LargeFields.h"

namespace {
// Adds nothing to its base: the relative table names written in the tests are the ones the report,
// made in this process, reads.
class CheckReportTest : public WorkDirTest {};
}  // namespace

TEST_F(CheckReportTest, UnresolvedReferenceIsUnfilledOnlyWhenTheFileHoldsNoKey) {
    using namespace registry_files;
    writeSmallRegistry();
    // Replaces the transports of the small registry, so it must come after writeSmallRegistry. The
    // two rows differ in the owner alone: empty in the first, a number that no owner has in the
    // second.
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

// The window would show such a field empty: the check says which one it is.
TEST_F(CheckReportTest, FieldTooLargeToShowIsNamed) {
    using namespace registry_files;
    writeSmallRegistry();
    // One byte over the limit, the smallest size that must be reported. The expected 536870912
    // bytes put kLargestShownField at 536870911, so this test needs over half a gigabyte of memory
    // and disk.
    writeTableFile("categories.txt", category("A", "Small") +
                                         category("B", std::string(kLargestShownField + 1, 'z')));
    const QString text = QString::fromUtf8(checkRegistryReport(false).text);
    // Only the first 2000 characters go into a failure message, so that a report that did quote
    // the field could not flood the log.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "  record 2: field description holds 536870912 bytes, more than a text can hold")))
        << text.left(2000).toStdString();
    const QJsonObject report = QJsonDocument::fromJson(checkRegistryReport(true).text).object();
    const QJsonObject categories = report[QStringLiteral("tables")].toArray()[0].toObject();
    // The tables are taken by position, so the name is asserted before anything is read from the
    // entry.
    ASSERT_EQ(categories[QStringLiteral("name")].toString(), QStringLiteral("categories"));
    const QJsonArray large = categories[QStringLiteral("tooLargeFields")].toArray();
    ASSERT_EQ(large.size(), 1);
    EXPECT_EQ(large[0][QStringLiteral("record")].toInt(), 2);
    EXPECT_EQ(large[0][QStringLiteral("column")].toString(), QStringLiteral("description"));
    EXPECT_EQ(large[0][QStringLiteral("bytes")].toInteger(), 536870912);
}
