/*
 * Filters the window's events: on activation it compares the files the shown table refers to with
 * the identities kept from the last look, and has the model judge its rows again if one differs.
 * The event itself always goes on to the window.
 */
#include "app/window/parts/ReferenceWatch.h"

#include <QEvent>

#include "app/TableChoices.h"
#include "storage/RecordStream.h"
#include "storage/RegistryPlace.h"

ReferenceWatch::ReferenceWatch(QObject& window, GridModel& model, std::function<int()> shownTable)
    : QObject(&window), model_(model), shownTable_(std::move(shownTable)) {
    window.installEventFilter(this);
}

bool ReferenceWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && referencedFileChanged()) model_.rejudge();
    return QObject::eventFilter(watched, event);
}

bool ReferenceWatch::referencedFileChanged() {
    const int k = shownTable_();
    if (k < 0 || k >= kTableCount) return false;
    bool changed = false;
    for (const TableChoice::Reference& reference : tableChoice(k).references) {
        if (reference.column < 0) continue;
        const std::string file = reference.table->file;
        const FileIdentity now = registryPlace().identityNow(*reference.table);
        // A file met for the first time only sets the identity to compare with later.
        const auto [at, first] = seen_.try_emplace(file, now);
        if (!first && !at->second.sameAs(now)) changed = true;
        at->second = now;
    }
    return changed;
}
