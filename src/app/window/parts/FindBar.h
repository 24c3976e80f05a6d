#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// The find bar under the grid: a text, where to look (every column or one), next and
// previous, and a switch that shows only the rows holding the text. It only asks; the form
// does the finding and filtering. Its controls are owned by it.
class FindBar : public QWidget {
    Q_OBJECT

  public:
    explicit FindBar(QWidget* parent);

    // Offers «Все столбцы» and then each title, and looks in every column again.
    void setColumns(const QStringList& titles);

    QString text() const { return text_->text(); }
    // The column looked in, or -1 for every one.
    int column() const { return column_->currentIndex() - 1; }
    bool filterOn() const { return filter_->isChecked(); }

    // Puts the cursor into the text, all of it selected.
    void focusText();
    // Says that the text was not found (or that it was, again).
    void setNotFound(bool notFound);
    // Says note beside the text until the text changes or another note comes (empty: none).
    void setNote(const QString& note);
    // Says how many rows hold the text, and which of them the current one is («3 из 17»).
    void setCount(const QString& count);

  signals:
    // The text or the column changed (as typed, or chosen).
    void textChanged();
    // Next (forward) or previous.
    void findRequested(bool forward);
    // The filter switch was turned.
    void filterChanged();
    // Esc or the close button.
    void closeRequested();

  private:
    QLineEdit* text_;
    QComboBox* column_;
    QCheckBox* filter_;
    QLabel* notFound_;
    QLabel* count_;
};
