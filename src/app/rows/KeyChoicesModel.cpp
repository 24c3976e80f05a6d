/*
 * Serves key list rows from a shared set of entries without copying it: a filter change rebuilds
 * only a vector of entry numbers, and the row count and cell texts go through that vector, or past
 * it when no filter is set.
 */
#include "app/rows/KeyChoicesModel.h"

#include "platform/widgets/TextCodec.h"

KeyChoicesModel::KeyChoicesModel(std::shared_ptr<const KeyChoices> choices)
    : choices_(std::move(choices)) {}

void KeyChoicesModel::setFilterText(const QString& text) {
    beginResetModel();
    // After a filter that matches nothing shown_ is empty too, so all_ alone tells "show
    // everything" from "show nothing".
    all_ = text.isEmpty();
    shown_.clear();
    if (!all_) {
        // A text with a character the file cannot hold is in no entry.
        if (const std::optional<AnsiString> bytes = toAnsiString(text)) {
            shown_ = choices_->matching(bytes->str());
        }
    }
    endResetModel();
}

int KeyChoicesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(all_ ? choices_->size() : shown_.size());
}

QVariant KeyChoicesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    // With shown_ holding 2 and 5, row 1 is entry 5. checkIndex has already held row below
    // rowCount, which keeps this subscript in range.
    const std::size_t entry = all_ ? row : shown_[row];
    switch (role) {
        case Qt::DisplayRole: {
            // Number — name — address: namesakes told apart at a glance.
            QString shown = toQString(AnsiString(choices_->key(entry)));
            for (const std::string_view part : {choices_->detail(entry), choices_->more(entry)}) {
                if (!part.empty()) shown += QString::fromUtf8(" — ") + toQString(AnsiString(part));
            }
            return shown;
        }
        case Qt::EditRole:
            return toQString(AnsiString(choices_->key(entry)));
        default:
            return {};
    }
}
