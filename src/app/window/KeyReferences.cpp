/*
 * Finds which saved records name keys that are about to vanish from the shown table, asks the
 * clerk about them, and has those references rewritten once the table is saved. A deletion is
 * settled by one yes-or-no question. A save takes two calls: beforeSave compares the edited rows'
 * original keys with the grid and returns a plan, and afterSave must get that plan with the
 * outcome of the write while the same table is still shown. Nothing is stored between the two, so
 * the plan holds the whole decision. No box appears when no table is shown or no record names the
 * keys.
 */
#include "app/window/KeyReferences.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/TableChoices.h"
#include "app/rows/ReferenceCount.h"
#include "app/window/TableSession.h"
#include "app/window/parts/EditTracker.h"
#include "app/window/parts/StatusReport.h"
#include "platform/widgets/TextCodec.h"
#include "tables/KeyChanges.h"

namespace {

// Gives the free functions here a tr() in the same translation context as the class's own texts.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(KeyReferences)
};

// Keys named in a question; the rest are counted.
constexpr int kKeysNamed = 8;

QString quoted(const AnsiString& key) { return QString::fromUtf8("«%1»").arg(toQString(key)); }

// "«Транспортные средства» — 2, «Модели» — 1", the counts summed over the keys.
QString countsText(const std::vector<std::vector<Referrers>>& each) {
    // Tables are matched by pointer and listed in the order first met: a key with 2 vehicles and 1
    // model, then one with 3 vehicles, give vehicles 5, models 1.
    std::vector<Referrers> totals;
    for (const std::vector<Referrers>& referrers : each) {
        for (const Referrers& referrer : referrers) {
            auto same = std::find_if(totals.begin(), totals.end(),
                                     [&](const Referrers& r) { return r.table == referrer.table; });
            if (same == totals.end()) {
                totals.push_back(referrer);
            } else {
                same->count += referrer.count;
            }
        }
    }
    QStringList counts;
    for (const Referrers& total : totals) {
        counts.push_back(QString::fromUtf8("«%1» — %2")
                             .arg(QString::fromUtf8(total.table->item))
                             .arg(total.count));
    }
    return counts.join(", ");
}

// Texts joined by ", ", the first kKeysNamed of them and how many more.
QString listed(const QStringList& texts) {
    // Ten texts come out as the first eight and "ещё 2"; eight or fewer are given whole.
    if (texts.size() <= kKeysNamed) return texts.join(", ");
    return Text::tr("%1 и ещё %2")
        .arg(texts.mid(0, kKeysNamed).join(", "))
        .arg(texts.size() - kKeysNamed);
}

// Why a referring file was left as it was.
QString carryFailure(const SaveOutcome& outcome) {
    // A system error says more than the status, so it goes first. Callers come here only when the
    // carry was not ok, and the default covers the failures without a text of their own.
    if (outcome.error) return systemErrorText(*outcome.error);
    switch (outcome.status) {
        case SaveOutcome::Status::Locked:
            return Text::tr("папку сейчас сохраняет другая программа");
        case SaveOutcome::Status::ChangedOnDisk:
            return Text::tr("файл изменился, пока его читали");
        case SaveOutcome::Status::NotRegularFile:
            return Text::tr("это не обычный файл");
        default:
            return Text::tr("файл не заменён");
    }
}

}  // namespace

KeyReferences::KeyReferences(QWidget& window, TStringGridView& table, const TableSession& session)
    : window_(window), table_(table), session_(session) {}

// The number of rows only fills the question; the answer depends on keys alone. The result of
// referrersOfEach is read by the index of the key it belongs to.
bool KeyReferences::mayDelete(int rows, const std::vector<AnsiString>& keys) const {
    const int k = session_.shown();
    if (k < 0 || keys.empty()) return true;
    const std::vector<std::vector<Referrers>> each = referrersOfEach(k, keys);
    QStringList named;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!each[i].empty()) named.push_back(quoted(keys[i]));
    }
    if (named.isEmpty()) return true;
    QMessageBox box(QMessageBox::Question, Text::tr("Удаление строк"),
                    Text::tr("Удалить строк: %1? На %2 ссылаются записи: %3. После "
                             "сохранения эти ссылки никуда не будут вести.")
                        .arg(rows)
                        .arg(listed(named), countsText(each)),
                    QMessageBox::NoButton, &window_);
    QPushButton* yes = box.addButton(Text::tr("&Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(Text::tr("&Нет"), QMessageBox::NoRole);
    // Enter, Esc and closing the box all come to "no", so rows go only on a deliberate "yes".
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

// Works by narrowing: collect the rows whose key really changed, drop those whose old key another
// row still holds, then split what records refer to into changes to carry and changes to refuse.
// Keys are compared in the form keyOf gives, so an edit that leaves that form the same is no
// change.
std::optional<KeyReferences::Plan> KeyReferences::beforeSave(const EditTracker& tracker,
                                                             bool carries) const {
    Plan plan;
    const int k = session_.shown();
    if (k < 0) return plan;
    const TableChoice& choice = tableChoice(k);
    const TableInfo& table = *choice.table;
    // Without a key column there is nothing for other tables to name.
    if (table.keyColumn < 0) return plan;
    const TStringGrid& grid = table_.grid();

    // Keeps the cell texts, which the question shows and the plan hands on, beside the comparable
    // form used for counting.
    struct Candidate {
        KeyChange change;
        std::string to;  // the new key as the finder compares it
    };
    std::vector<Candidate> candidates;
    for (auto& [row, from] : tracker.originalsOf(table.keyColumn)) {
        const AnsiString& to = grid.Cells(table.keyColumn, row);
        const std::optional<std::string> fromKey = table.keyOf(from);
        const std::optional<std::string> toKey = table.keyOf(to);
        // A key made blank or invalid, or a row the save leaves out, is a record gone: the
        // references have nothing to follow.
        if (!fromKey || !toKey || *fromKey == *toKey || !choice.check(grid, row).ok()) continue;
        candidates.push_back({{from, to}, *toKey});
    }
    if (candidates.empty()) return plan;

    // The rows of each key the grid holds now.
    std::unordered_map<std::string, int> rowsOfKey;
    // Every row is counted, edited or not, because an untouched row can hold an old or a new key
    // too. Blank and invalid keys are left out.
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (std::optional<std::string> key = table.keyOf(grid.Cells(table.keyColumn, row))) {
            ++rowsOfKey[*key];
        }
    }
    // How many of the rows holding a key came to it by a rename; the rest of rowsOfKey had it
    // before.
    std::unordered_map<std::string, int> renamedTo;
    for (const Candidate& candidate : candidates) ++renamedTo[candidate.to];
    std::vector<Candidate> kept;
    for (const Candidate& candidate : candidates) {
        // A row that was not renamed onto it still holds the old key: the references name
        // that record. (Two rows that swapped their keys both carry theirs.)
        const std::string from = *table.keyOf(candidate.change.from);
        // Two rows held 5 and one became 7: one row holds 5 and none was renamed to it, 1 > 0, so
        // the change is dropped. Had 5 and 7 been swapped, each key has one row and one rename, 1
        // > 1 fails, and both changes stay.
        if (rowsOfKey[from] > renamedTo[from]) continue;
        kept.push_back(candidate);
    }
    // Built in the order of kept, so that each[i] below belongs to kept[i].
    std::vector<AnsiString> olds;
    for (const Candidate& candidate : kept) olds.push_back(candidate.change.from);
    const std::vector<std::vector<Referrers>> each = referrersOfEach(k, olds);

    QStringList carried;
    QStringList refused;
    std::vector<std::vector<Referrers>> carriedCounts;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (each[i].empty()) continue;
        const KeyChange& change = kept[i].change;
        // One arg call takes both keys, so a "%2" inside the first key is not read as a
        // placeholder.
        const QString text =
            QString::fromUtf8("%1 → %2").arg(quoted(change.from), quoted(change.to));
        // The renamed row counts itself, hence more than 1: changing 5 to 7 beside another 7 gives
        // 2 and is refused. When references cannot be carried at all, every change lands here and
        // plan.carry stays empty.
        if (rowsOfKey[kept[i].to] > 1 || !carries) {
            plan.refused.push_back(change);
            refused.push_back(text);
        } else {
            plan.carry.push_back(change);
            carried.push_back(text);
            carriedCounts.push_back(each[i]);
        }
    }
    if (carried.isEmpty() && refused.isEmpty()) return plan;

    QString text;
    if (!carried.isEmpty()) {
        text = Text::tr(
                   "Изменить и ссылки на них? Изменены ключи, на которые ссылаются "
                   "записи других таблиц: %1. Ссылаются: %2.")
                   .arg(listed(carried), countsText(carriedCounts));
    }
    // Here nothing was carried, so the counts of each are those of the refused changes.
    if (!refused.isEmpty() && !carries) {
        text = Text::tr(
                   "Изменены ключи, на которые ссылаются записи других таблиц: %1. Ссылаются: "
                   "%2. В базе данных ссылки вместе с ключами не меняются: после сохранения "
                   "эти записи никуда не будут вести.")
                   .arg(listed(refused), countsText(each));
    } else if (!refused.isEmpty()) {
        // Appended, as one save can have both kinds of change; the leading space is put in only
        // when the first text is there.
        text += Text::tr(
                    "%1Ссылки не будут изменены при %2: новый ключ уже есть у другой строки, "
                    "и ссылки двух записей слились бы в одну. После сохранения они никуда не "
                    "будут вести.")
                    .arg(text.isEmpty() ? QString() : QString::fromUtf8(" "), listed(refused));
    }
    QMessageBox box(QMessageBox::Question, Text::tr("Изменённые ключи"), text,
                    QMessageBox::NoButton, &window_);
    // Stays null when nothing can be carried; the default button and the reading of the answer
    // both depend on that.
    QPushButton* carry = nullptr;
    if (!carried.isEmpty()) {
        carry = box.addButton(Text::tr("&Изменить и ссылки"), QMessageBox::AcceptRole);
    }
    QPushButton* without =
        box.addButton(Text::tr("&Ссылки не менять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(Text::tr("&Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(carry != nullptr ? carry : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // The save goes on, with nothing left for afterSave to carry.
    if (box.clickedButton() == without) {
        plan.carry.clear();
        return plan;
    }
    // Cancel, Esc and closing the box end here and stop the save.
    if (carry == nullptr || box.clickedButton() != carry) return std::nullopt;
    return plan;
}

// Each sentence returned begins with a space, since it is added to the end of the save's report. A
// plan with only refused changes adds nothing.
QString KeyReferences::afterSave(const Plan& plan, bool written) const {
    const int k = session_.shown();
    if (plan.carry.empty() || k < 0) return {};
    if (!written) return Text::tr(" Ссылки других таблиц не изменены.");
    std::vector<const TableInfo*> tables;
    // The order matters: the search below for files not reached goes by the position in this list.
    for (int t = 0; t < kTableCount; ++t) tables.push_back(tableChoice(t).table);
    const TableInfo& referred = *tableChoice(k).table;
    const std::vector<CarriedKeys> carried = carryKeyChanges(tables, referred, plan.carry);

    QString said;
    bool failed = false;
    // Files changed before a failure keep their new references and are reported beside the one
    // that failed.
    for (const CarriedKeys& file : carried) {
        const QString name = QString::fromUtf8(file.table->file);
        if (file.carry.ok()) {
            said += Text::tr(" В %1 изменены ссылки: %2.").arg(name).arg(file.carry.records);
        } else {
            failed = true;
            said += Text::tr(" В %1 ссылки не изменены, файл как был: %2.")
                        .arg(name, carryFailure(file.carry.outcome));
        }
    }
    if (!failed) return said;
    // The referring files after the one that failed were not looked at.
    QStringList untouched;
    bool after = false;
    // With tables A, B, C, D and a failure at B, the last result is B's, so C and D are checked
    // and named if one of their columns refers to this table.
    for (const TableInfo* table : tables) {
        if (!carried.empty() && table == carried.back().table) {
            after = true;
            continue;
        }
        if (!after) continue;
        for (int col = 0; col < table->columnCount(); ++col) {
            if (table->referencedBy(col) == &referred) {
                untouched.push_back(QString::fromUtf8(table->file));
                // A file with several such columns is named once.
                break;
            }
        }
    }
    if (!untouched.isEmpty()) {
        said += Text::tr(" Не просмотрены, ссылки в них прежние: %1.").arg(untouched.join(", "));
    }
    return said;
}
