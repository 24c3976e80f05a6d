#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>

#include "platform/widgets/GridView.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class TableSession;

// The record card: the data grid's current row as a form beside the window, one field per
// column under the column's title (a check box for a flag), and under them the row's mark as
// the grid shows it (why a save would leave the row out, or its warning), the blamed field
// tinted. A field's text is kept when the field is left or Enter is pressed, through the
// grid's model as an edit in the grid is: the same refusals, marks and one undo step per
// field; a refused text is said in the card and the field shows the cell again. The card is
// not modal: it follows the current row while open, so that the clerk can read rows one after
// another in it and still work in the grid. Ctrl+Z in the card undoes the field's own typing
// first, then the window's steps.
//
// Needs the window (the card's parent), the data grid, the session (which table is shown)
// and the undo stack; all must outlive it. The form owns it; the action is the window's, the
// card the window's child.
class RecordCard : public QObject {
  public:
    RecordCard(QWidget& window, TStringGridView& table, const TableSession& session,
               QUndoStack& undo);

    // Правка › Карточка записи (Ctrl+Shift+K): shows the card, the focus in its first field.
    QAction* action() const { return action_; }
    void open();

    // The card, or nullptr while it was never opened.
    QDialog* card() const { return card_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The fields for the shown table's columns, made anew when another table is shown.
    void build();
    // Whether the fields are those of the shown table's columns, flags as check boxes.
    bool builtForShown() const;
    // The card's first place: beside the window, if the screen has room there.
    void placeBesideWindow();
    // The fields show the current row (a field being typed into keeps its text).
    void refresh();
    void refreshSoon();
    // The field's text into its cell of the row shown, if it differs.
    void keep(int col);
    void keepAll();
    void flagClicked(int col, bool checked);
    int currentGridRow() const;

    TStringGridView& table_;
    const TableSession& session_;
    QUndoStack& undo_;
    QAction* action_;
    QPointer<QDialog> card_;  // a child of the window
    QLabel* place_ = nullptr;
    QWidget* form_ = nullptr;
    QFormLayout* fields_ = nullptr;
    QLabel* mark_ = nullptr;
    QLabel* refusal_ = nullptr;
    // Per column of the shown table: its field, a text field or a check box.
    QList<QLineEdit*> texts_;
    QList<QCheckBox*> flags_;
    QList<QLabel*> titles_;
    int builtFor_ = -1;  // the table the fields are for
    int row_ = -1;       // the grid row the fields show
    bool refreshPending_ = false;
    bool placed_ = false;
};
