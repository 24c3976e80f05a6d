// System errors in the window's messages are said in Russian: an English strerror text inside
// a Russian sentence is what the user must not read.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "app/TableChoices.h"
#include "app/window/parts/StatusReport.h"
#include "storage/TableRow.h"
#include "tables/owners.h"

namespace {

constexpr int kOwners = 4;

bool hasLatinLetters(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

TEST(StatusTextTest, SaveFailureOnAFullDiskSaysWhyInRussian) {
    SaveOutcome outcome;
    outcome.status = SaveOutcome::Status::SystemFailure;
    outcome.error = SystemError{"write", ENOSPC, "owners.txt"};
    const QString text = saveReport(tableChoice(kOwners), gridFor<OwnerTable>(), outcome);
    EXPECT_EQ(text.toStdString(),
              "Не сохранено, файл owners.txt остался прежним: не удалось записать «owners.txt»: "
              "нет места на диске.");
}

TEST(StatusTextTest, CommonSystemErrorsHaveRussianWords) {
    const int common[] = {ENOSPC,  EDQUOT, EFBIG,   EACCES,    EPERM,  EROFS,     ENOENT,
                          ENOTDIR, EISDIR, EEXIST,  ENOTEMPTY, ELOOP,  EMLINK,    ENAMETOOLONG,
                          EXDEV,   EBUSY,  ETXTBSY, EIO,       EAGAIN, ENOLCK,    EMFILE,
                          ENOMEM,  ENXIO,  EPIPE,   ESTALE,    EINVAL, EOPNOTSUPP};
    for (const int error : common) {
        SCOPED_TRACE(std::strerror(error));
        const QString text = errnoText(error);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(hasLatinLetters(text)) << text.toStdString();
    }
    EXPECT_EQ(errnoText(ELOOP).toStdString(),
              "слишком много символьных ссылок подряд или ссылка, по которой не переходят");
    // The rare others keep the system's own text rather than none.
    EXPECT_EQ(errnoText(EDOM), QString::fromLocal8Bit(std::strerror(EDOM)));
}

}  // namespace
