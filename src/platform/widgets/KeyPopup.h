#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <memory>

class QLineEdit;

// The entries a reference cell's key list offers: the display role is what the user reads
// (a key and what it names), the edit role the key alone, which is what a choice puts in the
// cell.
class KeyListModel : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    // Keeps only the entries that match text (all of them for an empty text), as a reset.
    virtual void setFilterText(const QString& text) = 0;
};

// The key list under a cell editor: shown as the editor opens and filtered as the user types
// into it, while the focus stays in the editor, which forwards the keys that move in the list
// (see handleKey). A child of the editor's window rather than a popup window, so that it
// neither grabs the keyboard nor needs the keys forwarded back. QCompleter is not used: it
// matches every entry through the model's data() on each keystroke, a QString made per key,
// where the key set's own search passes its bytes once.
class KeyPopup : public QListView {
    Q_OBJECT

  public:
    static constexpr int kVisibleRows = 12;

    // Takes the model; lives as long as editor and follows its text.
    KeyPopup(QLineEdit& editor, std::unique_ptr<KeyListModel> model);

    // The key list of editor, or nullptr.
    static KeyPopup* of(const QLineEdit* editor);

    KeyListModel& keyModel() { return *model_; }
    // Filters by the editor's text and shows the list under (or above) the editor, or hides
    // it when nothing matches.
    void follow();
    // Handles key, typed into the editor, if it moves in or closes the list: returns true when
    // it was used up. Enter and Return on a chosen entry put its key into the editor and are
    // not used up, so that the editor's own Enter commits the cell with it.
    bool handleKey(int key);

  signals:
    // The user clicked an entry: its key is in the editor now.
    void chosen();

  private:
    void place();

    QPointer<QLineEdit> editor_;
    std::unique_ptr<KeyListModel> model_;
};
