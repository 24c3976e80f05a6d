#include "app/window/FolderOpening.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "app/TableChoices.h"
#include "app/window/Orientation.h"
#include "app/window/parts/StatusLine.h"
#include "storage/RegistryPlace.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(FolderOpening)
};
}  // namespace

namespace {

QString shownPath(const QString& folder) { return QDir::toNativeSeparators(folder); }

// Why folder cannot be worked in, in the window's words; empty when it can.
QString whyNotEnterable(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists()) return Text::tr("её нет");
    if (!info.isDir()) return Text::tr("это не папка");
    // Without reading the folder's list a save cannot replace its files by renaming.
    if (!info.isReadable() || !info.isExecutable()) return Text::tr("нет доступа");
    return {};
}

QString noTables(const QString& folder) {
    return Text::tr("В папке «%1» нет ни одной таблицы реестра.").arg(shownPath(folder));
}

QString joined(const QString& first, const QString& second) {
    return first.isEmpty() ? second : first + u' ' + second;
}

}  // namespace

bool holdsTables(const QString& folder) {
    const QDir dir(folder);
    for (int k = 0; k < kTableCount; ++k) {
        if (QFileInfo::exists(dir.filePath(QString::fromUtf8(tableChoice(k).table->file)))) {
            return true;
        }
    }
    return false;
}

QString askForFolder(QWidget& parent, const QString& start) {
    QFileDialog dialog(&parent, Text::tr("Открыть папку с таблицами"), start);
    dialog.setFileMode(QFileDialog::Directory);
    // A desktop's own dialog speaks the desktop's language, which need not be the window's.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    // An absolute path typed into Qt's dialog can leave it with two folders selected ("/" and
    // the path's first folder): the first of them is not what was typed.
    const QStringList chosen = dialog.selectedFiles();
    return chosen.size() == 1 ? chosen.front() : QString();
}

FolderOpening::FolderOpening(QMainWindow& window, Orientation& orientation, StatusLine& status)
    : window_(window), orientation_(orientation), status_(status) {}

void FolderOpening::enterStartFolder() {
    const QStringList recent = orientation_.recentFolders();
    if (recent.isEmpty()) return;
    const QString last = recent.front();
    const QString why = whyNotEnterable(last);
    // A folder that is gone may be a disk not plugged in yet: it stays among the recent ones,
    // and the working directory is where the window can be until the user chooses.
    if (why.isEmpty() && orientation_.enterFolder(last)) return;
    startNotice_ = Text::tr(
                       "Папка «%1», открытая в прошлый раз, недоступна: %2. Открыта рабочая "
                       "папка.")
                       .arg(shownPath(last), why.isEmpty() ? Text::tr("нет доступа") : why);
}

void FolderOpening::started() {
    // A window started on a database has no folder to speak of: its load said what it read.
    if (!registryPlace().isFolder()) return;
    const QString folder = QDir::currentPath();
    if (holdsTables(folder)) {
        orientation_.enterFolder(folder);  // joins the recent ones
        if (!startNotice_.isEmpty()) status_.setMessage(joined(startNotice_, status_.message()));
        return;
    }
    // Instead of the load's «Файла … нет» for the table shown, what is true of them all.
    status_.setMessage(joined(startNotice_, noTables(folder)));
    if (window_.isVisible()) {
        askSoon();
    } else {
        window_.installEventFilter(this);
    }
}

bool FolderOpening::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) {
        window_.removeEventFilter(this);
        askSoon();
    }
    return false;
}

void FolderOpening::askSoon() {
    // Asked once the window is on the screen, over it, and without holding up its start.
    QTimer::singleShot(0, this, [this, start = QDir::currentPath()] {
        // A registry opened elsewhere meanwhile (a database) has nothing to ask about here.
        if (!registryPlace().isFolder()) return;
        if (QDir::currentPath() == start && !holdsTables(start)) askAbout(start, true);
    });
}

void FolderOpening::open(const QString& folder) {
    const QString why = whyNotEnterable(folder);
    if (!why.isEmpty()) {
        status_.setMessage(Text::tr("Папку «%1» не открыть: %2.").arg(shownPath(folder), why));
        return;
    }
    if (holdsTables(folder)) {
        emit entering(folder);
        return;
    }
    askAbout(folder, false);
}

void FolderOpening::dropQuestion() {
    if (!question_) return;
    QMessageBox* box = question_;
    question_ = nullptr;
    box->disconnect(this);
    box->close();
}

void FolderOpening::askAbout(const QString& folder, bool inFolder) {
    if (question_) return;
    auto* box = new QMessageBox(QMessageBox::Question, Text::tr("Нет таблиц реестра"),
                                joined(inFolder ? startNotice_ : QString(), noTables(folder)),
                                QMessageBox::NoButton, &window_);
    box->setInformativeText(
        Text::tr("Можно начать здесь новый реестр (файлы таблиц появятся при первом "
                 "сохранении) или выбрать другую папку."));
    QPushButton* other =
        box->addButton(Text::tr("&Выбрать другую папку…"), QMessageBox::AcceptRole);
    QPushButton* here =
        box->addButton(Text::tr("&Начать новый реестр здесь"), QMessageBox::ActionRole);
    QPushButton* cancel = box->addButton(Text::tr("Отмена"), QMessageBox::RejectRole);
    box->setDefaultButton(other);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, other, here, folder, inFolder] {
        question_ = nullptr;
        const QAbstractButton* clicked = box->clickedButton();
        if (clicked == here) {
            // Nothing is written now: a folder chosen by mistake stays as it was, and the
            // first save creates the file of the table it saves, as for any missing file.
            if (inFolder) {
                orientation_.enterFolder(folder);
            } else {
                emit entering(folder);
            }
            if (QDir::currentPath() == QFileInfo(folder).canonicalFilePath()) {
                status_.setMessage(Text::tr("Новый реестр в папке «%1»: файлы таблиц "
                                            "появятся при первом сохранении.")
                                       .arg(shownPath(folder)));
            }
        } else if (clicked == other) {
            // After the question is gone, so that the dialog is the only one over the window.
            QTimer::singleShot(0, this, [this, folder] {
                const QString chosen = askForFolder(window_, folder);
                if (!chosen.isEmpty()) open(chosen);
            });
        }
    });
    question_ = box;
    box->open();
}
