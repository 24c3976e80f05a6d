#pragma once

// The main window's status line: on the left the last message, on the right where the user
// is (the table, its rows, the folder). Each part shows in one line whatever the width: the
// message gets the room it needs, the folder gives way in its middle, and what still does not
// fit of the message ends in "…" with the whole text in the status bar's tooltip; a number is
// never cut, it goes whole or not at all. The last messages are kept: a click on the message
// (or historyKey() anywhere in the window) shows them whole.

#include <QDateTime>
#include <QKeySequence>
#include <QLabel>
#include <QObject>
#include <QStatusBar>
#include <deque>

class StatusLine : public QObject {
    Q_OBJECT

  public:
    // Puts both parts into bar, which owns them and this.
    explicit StatusLine(QStatusBar& bar);

    // Says text until the next message.
    void setMessage(const QString& text);
    // Says how far a work is that goes on (a load), until the next message: kept out of the
    // history, since it changes many times a second.
    void setProgress(const QString& text);
    // Says text after the message now shown, as part of it.
    void addToMessage(const QString& text) { setMessage(message_ + text); }
    // The message as it was said, not as cut to its room.
    const QString& message() const { return message_; }
    // How many messages were said so far: whoever says one later can tell whether another
    // came meanwhile.
    int messagesSaid() const { return said_; }

    // The right-hand part: lead (the table and its rows) followed by the folder path.
    void setPlace(const QString& lead, const QString& path);

    // The messages said last, the newest first, each with when it was said ("ЧЧ:ММ:СС  ...").
    static constexpr std::size_t kHistory = 50;
    QStringList history() const;
    // Shows history() whole in a window of its own, over the status bar's window.
    void showHistory();
    static QKeySequence historyKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shares the room of both parts between them and cuts their texts to it.
    void fit();

    QStatusBar& bar_;
    QLabel* place_;         // owned by the status bar
    QLabel* messageLabel_;  // owned by the status bar
    std::deque<std::pair<QDateTime, QString>> history_;  // the newest first
    QString message_;
    int said_ = 0;
    QString lead_;
    QString path_;
};
