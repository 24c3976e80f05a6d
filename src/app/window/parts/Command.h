#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>
#include <functional>
#include <utility>

// A command of the window: an action with its keys, put on owner, which owns it and answers
// its keys within context; run is called while receiver lives.
inline QAction* commandOn(QWidget& owner, const QString& text, QList<QKeySequence> keys,
                          Qt::ShortcutContext context, QObject& receiver,
                          std::function<void()> run) {
    auto* action = new QAction(text, &owner);
    action->setShortcuts(keys);
    action->setShortcutContext(context);
    action->setShortcutVisibleInContextMenu(true);
    QObject::connect(action, &QAction::triggered, &receiver, std::move(run));
    owner.addAction(action);
    return action;
}
