/*
 * Shows records that were changed both here and in the file, and has the user pick one version of
 * each. Every conflict takes three neighbouring lines of one table, so a line number alone tells
 * both the conflict and the version. The constructor has fill build the cells, and showChoices
 * then writes the marks into the first column and enables the merge button once every conflict has
 * a choice. Double clicks and keys both end in chooseLine, which stores the choice and moves on to
 * the next open conflict.
 */
#include "app/window/parts/ConflictDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "platform/widgets/TextCodec.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ConflictDialog)
};

// lineOf, chooseLine and fill all count with this number, and the array of choices below has this
// length.
constexpr int kLinesPerConflict = 3;
constexpr int kWidestColumn = 260;
// As wide as the dialog grows to show its columns whole.
constexpr int kWidestDialog = 1100;
// The lines of a conflict, top down.
constexpr std::array<Choice, kLinesPerConflict> kLineChoices{Choice::Base, Choice::Theirs,
                                                             Choice::Ours};

// The texts are only marked for translation here; showChoices translates them when it writes the
// cell.
const char* versionName(Choice choice) {
    switch (choice) {
        case Choice::Base:
            return QT_TRANSLATE_NOOP("ConflictDialog", "Было при загрузке");
        case Choice::Theirs:
            return QT_TRANSLATE_NOOP("ConflictDialog", "Теперь в файле");
        case Choice::Ours:
            return QT_TRANSLATE_NOOP("ConflictDialog", "У вас");
    }
    return "";
}

// Returns a reference into conflict, which must outlive its use. An empty optional means that the
// record does not exist in that version.
const std::optional<MergeRow>& versionOf(const MergeConflict& conflict, Choice choice) {
    switch (choice) {
        case Choice::Base:
            return conflict.base;
        case Choice::Theirs:
            return conflict.theirs;
        case Choice::Ours:
            break;
    }
    return conflict.ours;
}

// The text of a version's absence.
const char* absentText(Choice choice) {
    // Missing from the loaded version means the record was not there yet; missing from either
    // later one means it was deleted.
    return choice == Choice::Base ? QT_TRANSLATE_NOOP("ConflictDialog", "(записи не было)")
                                  : QT_TRANSLATE_NOOP("ConflictDialog", "(запись удалена)");
}

}  // namespace

// chosen_ starts with an empty slot for each conflict, so no version is preselected. The list and
// the merge button must both exist before showChoices is called, as it writes to both.
ConflictDialog::ConflictDialog(QWidget& parent, const QString& table, const QStringList& titles,
                               const std::vector<MergeConflict>& conflicts)
    : QDialog(&parent), conflicts_(conflicts), chosen_(conflicts.size()) {
    setWindowTitle(Text::tr("Объединение: «%1»").arg(table));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(Text::tr("Эти записи изменены и здесь, и в файле другой программой (%1). "
                            "Выберите для каждой, какой ей быть: стрелками к строке, затем "
                            "Пробел или Enter.")
                       .arg(conflicts.size()),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    lines_ = new QTableWidget(this);
    lines_->setObjectName(QStringLiteral("conflicts"));
    lines_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the buttons instead of walking through its cells.
    lines_->setTabKeyNavigation(false);
    lines_->installEventFilter(this);
    layout->addWidget(lines_, 1);
    fill(titles);
    connect(lines_, &QTableWidget::cellDoubleClicked, this,
            [this](int line, int) { chooseLine(line); });

    auto* buttons = new QDialogButtonBox(this);
    merge_ = buttons->addButton(Text::tr("&Объединить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text::tr("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Enter in the list chooses; the dialog's default button is not taken by it.
    merge_->setAutoDefault(false);
    showChoices();
    // A few lines only: measured whole (the marks of choice included), each column as wide as
    // its texts up to a bound, the dialog as wide as its columns and as high as its lines.
    lines_->resizeColumnsToContents();
    int width = lines_->verticalHeader()->sizeHint().width() + 2 * lines_->frameWidth();
    for (int col = 0; col < lines_->columnCount(); ++col) {
        // A column that needs 400 pixels is cut to 260, one that needs 120 keeps them. The sum is
        // taken after the cut.
        lines_->setColumnWidth(col, std::min(lines_->columnWidth(col), kWidestColumn));
        width += lines_->columnWidth(col);
    }
    // Room for four conflicts at most: two give 6 lines, ten give 12, and the rest is scrolled to.
    const int shownLines =
        kLinesPerConflict * static_cast<int>(std::min<std::size_t>(conflicts.size(), 4));
    lines_->setMinimumHeight(lines_->horizontalHeader()->sizeHint().height() +
                             lines_->verticalHeader()->defaultSectionSize() * shownLines +
                             2 * lines_->frameWidth() + 8);
    const QMargins margins = layout->contentsMargins();
    resize(std::clamp(width + margins.left() + margins.right(), 600, kWidestDialog),
           layout->minimumSize().height());
    lines_->setFocus();
    // Only the cursor is put there; the line counts as chosen once the user confirms it.
    if (!conflicts.empty()) lines_->setCurrentCell(lineOf(0, Choice::Ours), 0);
}

// The third conflict has i = 2, so its Ours line is 2 * 3 + 2 = 8.
int ConflictDialog::lineOf(std::size_t i, Choice choice) {
    int offset = 0;
    for (int k = 0; k < kLinesPerConflict; ++k) {
        if (kLineChoices[static_cast<std::size_t>(k)] == choice) offset = k;
    }
    return static_cast<int>(i) * kLinesPerConflict + offset;
}

void ConflictDialog::fill(const QStringList& titles) {
    // One column more than the titles: column 0 holds the version and its mark, so the field col
    // stands in column col + 1.
    lines_->setColumnCount(static_cast<int>(titles.size()) + 1);
    QStringList header{Text::tr("Версия")};
    header += titles;
    lines_->setHorizontalHeaderLabels(header);
    lines_->setRowCount(static_cast<int>(conflicts_.size()) * kLinesPerConflict);
    QStringList numbers;
    for (std::size_t i = 0; i < conflicts_.size(); ++i) {
        const MergeConflict& conflict = conflicts_[i];
        for (int k = 0; k < kLinesPerConflict; ++k) {
            const Choice choice = kLineChoices[static_cast<std::size_t>(k)];
            const int line = lineOf(i, choice);
            // Only the first line of a conflict carries its number, so the side header reads 1,
            // two blanks, 2 and so on.
            numbers << (k == 0 ? QString::number(i + 1) : QString());
            // Left empty here; showChoices fills it and relies on the item being there.
            lines_->setItem(line, 0, new QTableWidgetItem());
            const std::optional<MergeRow>& version = versionOf(conflict, choice);
            for (int col = 0; col < static_cast<int>(titles.size()); ++col) {
                auto* item = new QTableWidgetItem();
                const auto at = static_cast<std::size_t>(col);
                if (!version) {
                    // The note stands once, in the first field; the other fields of a missing
                    // version stay empty.
                    if (col == 0) item->setText(Text::tr(absentText(choice)));
                    QFont font = item->font();
                    font.setItalic(true);
                    item->setFont(font);
                } else {
                    // A version with fewer fields than there are titles shows empty text in the
                    // rest.
                    const AnsiString text = at < version->size() ? (*version)[at] : AnsiString();
                    item->setText(toQString(text));
                    item->setToolTip(item->text());
                    // What this version changed of the loaded one stands out.
                    const bool changed =
                        choice != Choice::Base && (!conflict.base || at >= conflict.base->size() ||
                                                   (*conflict.base)[at] != text);
                    if (changed) {
                        QFont font = item->font();
                        font.setBold(true);
                        item->setFont(font);
                    }
                }
                lines_->setItem(line, col + 1, item);
            }
        }
    }
    lines_->setVerticalHeaderLabels(numbers);
    lines_->setWordWrap(false);
    lines_->horizontalHeader()->setStretchLastSection(true);
}

void ConflictDialog::choose(std::size_t i, Choice choice) {
    // An index out of range throws instead of writing past the end.
    chosen_.at(i) = choice;
    showChoices();
}

void ConflictDialog::chooseLine(int line) {
    // The current row is -1 when the list has none.
    if (line < 0 || line >= lines_->rowCount()) return;
    const auto i = static_cast<std::size_t>(line / kLinesPerConflict);
    choose(i, kLineChoices[static_cast<std::size_t>(line % kLinesPerConflict)]);
    // On to the next conflict without a choice, or to the button once there is none.
    for (std::size_t k = 1; k <= conflicts_.size(); ++k) {
        const std::size_t next = (i + k) % conflicts_.size();
        if (!chosen_[next]) {
            lines_->setCurrentCell(lineOf(next, Choice::Ours), 0);
            return;
        }
    }
    // Made the default only now, so a further Enter merges once nothing is left to choose.
    merge_->setDefault(true);
    merge_->setFocus();
}

void ConflictDialog::showChoices() {
    // Stays true for an empty list, so the button is enabled when there is nothing to decide.
    bool all = true;
    for (std::size_t i = 0; i < conflicts_.size(); ++i) {
        all = all && chosen_[i].has_value();
        for (const Choice choice : kLineChoices) {
            // An optional without a value equals no choice, so an open conflict shows no mark on
            // any of its lines.
            const bool chosen = chosen_[i] == choice;
            QTableWidgetItem* item = lines_->item(lineOf(i, choice), 0);
            item->setText(
                QString::fromUtf8(chosen ? "✔ %1" : "    %1").arg(Text::tr(versionName(choice))));
            QFont font = item->font();
            font.setBold(chosen);
            item->setFont(font);
        }
    }
    merge_->setEnabled(all);
}

// Sees the keys before the list does. Returning true ends their way here, so neither the list nor
// the dialog acts on them as well.
bool ConflictDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lines_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseLine(lines_->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
