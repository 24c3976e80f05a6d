#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class Orientation;
class StatusLine;

// Which folder the window works in: the one it starts in, the ones the user opens, and what
// it says of a folder that holds none of the six table files. Such a folder is not taken
// silently: a question offers to start a new registry there (nothing is written until the
// first save, as with any missing table file) or to choose another folder.
//
// Needs the window (the question and the folder dialog are over it), the orientation (the
// folder in use and the recent ones) and the status line; all must outlive it. The form owns
// it.
class FolderOpening : public QObject {
    Q_OBJECT

  public:
    FolderOpening(QMainWindow& window, Orientation& orientation, StatusLine& status);

    // Before the first load: enters the most recent folder (a folder given on the command
    // line was made the most recent). Where there is none, or it cannot be entered, the
    // window stays in the working directory; started() says why.
    void enterStartFolder();
    // After the first load: says what enterStartFolder could not do; a folder that holds
    // tables joins the recent ones, and of one that holds none the question is asked once
    // the window is shown.
    void started();

    // The user asks for folder (the dialog, the recent ones): one that cannot be entered is
    // said so in the status line, one without tables is asked about, and otherwise, or when
    // the user starts a new registry there, entering(folder) is raised.
    void open(const QString& folder);

    // The question about a folder without tables while it is open (it does not block), or
    // nullptr.
    QMessageBox* openQuestion() const { return question_; }
    // A registry was opened elsewhere (a database): the question about a folder, if open, is
    // moot and goes without an answer.
    void dropQuestion();

  signals:
    // folder is to become the one the window works in.
    void entering(const QString& folder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Asks what to do with folder, which holds no tables; inFolder: the window is in it
    // already (at start), so starting a registry there enters nothing.
    void askAbout(const QString& folder, bool inFolder);
    // Asks about the working directory as soon as the window's events allow, if it still
    // holds no tables.
    void askSoon();

    QMainWindow& window_;
    Orientation& orientation_;
    StatusLine& status_;
    QString startNotice_;             // why the start folder is not the one last used
    QPointer<QMessageBox> question_;  // owned by the window while open
};

// Lets the user choose a folder in the folder dialog, from start; empty when cancelled, or
// when the dialog ends with more than one folder selected, which opens none rather than the
// first of them. The dialog is Qt's own, which speaks the window's language (Qt's
// translations, QtTranslation.h) on every desktop.
QString askForFolder(QWidget& parent, const QString& start);

// Whether folder holds at least one of the six table files.
bool holdsTables(const QString& folder);
