/*
 * Lays out the find controls in one row and turns typing, clicks and keys into signals. Answers
 * come in through setCount, setNotFound and setNote; the last two share one label, so the later
 * call replaces what the earlier one said. Entry 0 of the column list stands for all columns,
 * which setColumns keeps true by adding it first.
 */
#include "app/window/parts/FindBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(FindBar)
};

QToolButton* button(QWidget* parent, const char* text, const QString& tip) {
    auto* made = new QToolButton(parent);
    // The arrows and the cross are not ASCII, so text is read as UTF-8.
    made->setText(QString::fromUtf8(text));
    made->setToolTip(tip);
    made->setAutoRaise(true);
    return made;
}

}  // namespace

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      text_(new QLineEdit(this)),
      column_(new QComboBox(this)),
      filter_(new QCheckBox(Text::tr("Только совпадающие стро&ки"), this)),
      notFound_(new QLabel(Text::tr("Не найдено"), this)),
      count_(new QLabel(this)) {
    count_->setObjectName(QStringLiteral("count"));
    count_->setToolTip(Text::tr("Строка с найденным среди строк, где оно есть"));
    auto* label = new QLabel(Text::tr("&Найти:"), this);
    // The buddy makes the label's Alt shortcut put the focus into the text.
    label->setBuddy(text_);
    text_->setClearButtonEnabled(true);
    text_->setMinimumWidth(160);
    column_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QToolButton* previous = button(this, "▲", Text::tr("Найти ранее (Shift+F3)"));
    QToolButton* next = button(this, "▼", Text::tr("Найти далее (F3)"));
    QToolButton* close = button(this, "✕", Text::tr("Закрыть (Esc)"));
    notFound_->hide();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(label);
    row->addWidget(text_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(count_);
    row->addWidget(column_);
    row->addWidget(filter_);
    row->addWidget(notFound_);
    row->addStretch();
    row->addWidget(close);
    // The list needs its first entry from the start: column() is the current index less one, so an
    // empty list, with index -1, would give -2 instead of -1.
    setColumns({});

    connect(text_, &QLineEdit::textChanged, this, &FindBar::textChanged);
    // activated comes only from a choice by the user, so setColumns can refill the list without a
    // textChanged.
    connect(column_, &QComboBox::activated, this, &FindBar::textChanged);
    connect(filter_, &QCheckBox::toggled, this, &FindBar::filterChanged);
    connect(text_, &QLineEdit::returnPressed, this, [this] { emit findRequested(true); });
    connect(previous, &QToolButton::clicked, this, [this] { emit findRequested(false); });
    connect(next, &QToolButton::clicked, this, [this] { emit findRequested(true); });
    connect(close, &QToolButton::clicked, this, &FindBar::closeRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape is taken only while the focus is in the bar; with the default context it would be
    // taken in the whole window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::closeRequested);
}

void FindBar::setColumns(const QStringList& titles) {
    column_->clear();
    // The first entry added to an empty list becomes the current one, which resets the choice to
    // all columns.
    column_->addItem(Text::tr("Все столбцы"));
    column_->addItems(titles);
}

void FindBar::focusText() {
    text_->setFocus();
    text_->selectAll();
}

void FindBar::setNotFound(bool notFound) { setNote(notFound ? Text::tr("Не найдено") : QString()); }

void FindBar::setCount(const QString& count) { count_->setText(count); }

void FindBar::setNote(const QString& note) {
    notFound_->setText(note);
    // Without a note the label is hidden and takes no room in the row.
    notFound_->setVisible(!note.isEmpty());
}
