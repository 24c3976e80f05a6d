#pragma once

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <optional>
#include <vector>

#include "storage/RowMerge.h"

// The rows that both this window and another changed, side by side, for the clerk to choose
// one version of each: three lines per conflict (as it was loaded, as the file has it now, as
// this window has it), the cells that differ from the loaded version in bold. Up and Down move
// between the lines; Space, Enter or a double click chooses the version of the current line
// for its conflict and goes on to the next one not chosen yet, and once every conflict has a
// choice the focus is on «Объединить», so Enter then merges. Escape or «Отмена» merges
// nothing.
class ConflictDialog : public QDialog {
    Q_OBJECT

  public:
    // titles: the table's column titles, in column order; conflicts: as mergeRows gives them,
    // which must outlive the dialog. Owned by parent (a Qt parent).
    ConflictDialog(QWidget& parent, const QString& table, const QStringList& titles,
                   const std::vector<MergeConflict>& conflicts);

    // The version chosen for conflict i so far, or nullopt.
    std::optional<Choice> choice(std::size_t i) const { return chosen_.at(i); }
    // Chooses for conflict i, as a choice on its line does.
    void choose(std::size_t i, Choice choice);

    // The line of conflict i that shows version choice.
    static int lineOf(std::size_t i, Choice choice);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fill(const QStringList& titles);
    void chooseLine(int line);
    void showChoices();

    const std::vector<MergeConflict>& conflicts_;
    std::vector<std::optional<Choice>> chosen_;
    QTableWidget* lines_;  // owned by the dialog
    QPushButton* merge_;   // owned by the dialog
};
