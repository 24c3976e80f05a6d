/*
 * Adds up the memory held by the steps of the undo stack whenever its index moves or the bound is
 * set, and makes the oldest give theirs up until the rest fit. The steps themselves stay in the
 * stack. Unsaved edits among them go through keep_ first, and one status message sums up the whole
 * pass.
 */
#include "app/window/UndoBound.h"

#include <QCoreApplication>
#include <QStringList>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/parts/StatusLine.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(UndoBound)
};

HeldStep* heldAt(const QUndoStack& undo, int i) {
    // The stack hands its commands out as const; giving up their memory is no change of
    // what undo does with them that the stack could see.
    return dynamic_cast<HeldStep*>(const_cast<QUndoCommand*>(undo.command(i)));
}

}  // namespace

UndoBound::UndoBound(QUndoStack& undo, StatusLine& status,
                     std::function<bool(const TableState&)> keep)
    : undo_(undo), status_(status), keep_(std::move(keep)) {
    connect(&undo_, &QUndoStack::indexChanged, this, [this] { keepWithin(); });
}

void UndoBound::setBytes(std::size_t bytes) {
    bytes_ = bytes;
    keepWithin();
}

void UndoBound::keepWithin() {
    // A nested call, made while keep_ runs below, returns at once, so two passes never walk the
    // same steps.
    if (keeping_) return;
    std::size_t held = 0;
    for (int i = 0; i < undo_.count(); ++i) {
        if (const HeldStep* step = heldAt(undo_, i)) held += step->bytes();
    }
    if (held <= bytes_) return;
    keeping_ = true;
    QStringList kept;
    QStringList lost;
    int fell = 0;
    // From the oldest up, the newest step always staying.
    for (int i = 0; i + 1 < undo_.count() && held > bytes_; ++i) {
        HeldStep* step = heldAt(undo_, i);
        if (!step || step->fallen()) continue;
        // The state must be written out before fallOff below, which gives it up.
        const auto* shown = dynamic_cast<const TableShownCommand*>(undo_.command(i));
        if (shown && shown->before().modified && shown->before().table >= 0) {
            const QString item = itemText(tableChoice(shown->before().table));
            (keep_(shown->before()) ? kept : lost).push_back(item);
        }
        // With 150 MB held, a bound of 128 and an oldest step of 30, held drops to 120 and the
        // walk ends. The min keeps the unsigned total from wrapping below zero.
        held -= std::min(held, step->bytes());
        step->fallOff();
        ++fell;
    }
    keeping_ = false;
    // A lone step larger than the bound stays, and nothing is said.
    if (fell == 0) return;
    QString text = Text::tr(
                       "Ctrl+Z больше не вернёт самые старые шаги (%1): отмена "
                       "хранит не больше %2 МБ.")
                       .arg(fell)
                       .arg(bytes_ >> 20);
    if (!kept.isEmpty()) {
        text += Text::tr(
                    " Несохранённые правки «%1» из них сбережены в файле "
                    "восстановления: Файл › Восстановить несохранённое.")
                    .arg(kept.join(QString::fromUtf8("», «")));
    }
    if (!lost.isEmpty()) {
        text += Text::tr(" Несохранённые правки «%1» сберечь не удалось.")
                    .arg(lost.join(QString::fromUtf8("», «")));
    }
    status_.addToMessage(QString::fromUtf8(" ") + text);
}
