#pragma once

#include <QDialog>
#include <vector>

#include "app/TableChoices.h"
#include "app/window/parts/ReviewedRows.h"
#include "platform/widgets/GridView.h"

class QPushButton;
class QTableView;
class StatusLine;

// The question a save asks before it writes a grid that it would not write as shown: every
// row it would leave out and every row it would write with a number or flag cell other than
// shown, each with what would become of it. «Сохранить без них» accepts (the save goes on
// and writes the rest); «Отмена», Escape or closing rejects; a row chosen by a click or Enter
// rejects too, and says which. «Отмена» is the default: the other answer takes records the
// file holds out of it. Works by keyboard alone: the list has the focus, Tab goes on to the
// buttons.
class SaveReviewDialog : public QDialog {
  public:
    SaveReviewDialog(const TableChoice& choice, std::vector<ReviewedRow> rows, QWidget* parent);

    // The row chosen to go to, or nullptr when the review was answered otherwise.
    const ReviewedRow* chosen() const { return chosen_; }
    // What the review names the counts with, as it says it.
    QString counts() const;

    QTableView& list() const { return *list_; }
    QPushButton& saveButton() const { return *save_; }
    QPushButton& cancelButton() const { return *cancel_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void choose(const QModelIndex& index);

    ReviewedRowsModel* model_;  // owned by the dialog
    QTableView* list_;
    QPushButton* save_;
    QPushButton* cancel_;
    const ReviewedRow* chosen_ = nullptr;
    int leftOut_ = 0;
    int changed_ = 0;
};

// Asks the save review before a save of the shown table, when there is something to ask.
//
// Needs the window (the review's parent), the data grid and the status line, which must
// outlive it. The session owns it.
class SaveReview {
  public:
    SaveReview(QWidget& window, TStringGridView& table, StatusLine& status);
    SaveReview(const SaveReview&) = delete;
    SaveReview& operator=(const SaveReview&) = delete;

    // Whether a save of the data grid as table choice may write now: at once when it would
    // write every row that is not empty as shown; otherwise when the review is answered with
    // «Сохранить без них». Otherwise the status line says nothing was saved, and a row chosen
    // in the review is gone to, its cell current.
    bool agreed(const TableChoice& choice);

  private:
    QWidget& window_;
    TStringGridView& table_;
    StatusLine& status_;
};
