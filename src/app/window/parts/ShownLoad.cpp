#include "app/window/parts/ShownLoad.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/parts/StatusLine.h"
#include "platform/widgets/GridView.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ShownLoad)
};

bool within(const QWidget* outer, const QObject* watched) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return outer != nullptr && widget != nullptr &&
           (widget == outer || outer->isAncestorOf(widget));
}

// The keys that move about a grid without changing it.
bool movesAbout(const QKeyEvent& key) {
    if (key.modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier)) {
        return false;
    }
    switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

ShownLoad::ShownLoad(const Parts& parts, const QString& what)
    : window_(parts.window),
      grid_(parts.grid),
      selector_(parts.selector),
      status_(parts.status),
      what_(what),
      wasEditable_(parts.grid.gridModel().isEditable()),
      reporting_(
          [this](std::size_t done, std::size_t total) {
              waitingFor_.clear();
              progress(done, total);
          },
          [this](std::span<const TableInfo* const> tables, std::size_t done, std::size_t total) {
              waiting(tables, done, total);
          }) {
    grid_.gridModel().setEditable(false);
    qApp->installEventFilter(this);
    sinceEvents_.start();
}

ShownLoad::~ShownLoad() {
    qApp->removeEventFilter(this);
    grid_.gridModel().setEditable(wasEditable_);
}

void ShownLoad::waiting(std::span<const TableInfo* const> tables, std::size_t done,
                        std::size_t total) {
    QStringList names;
    for (const TableInfo* table : tables) {
        for (int k = 0; k < kTableCount; ++k) {
            if (tableChoice(k).table == table) {
                names << Text::tr("«%1»").arg(itemText(tableChoice(k)));
            }
        }
    }
    waitingFor_ = names.join(QStringLiteral(", "));
    progress(done, total);
}

void ShownLoad::progress(std::size_t done, std::size_t total) {
    if (stopAsked_) throw WorkStopped();
    const int rows = grid_.grid().RowCount() - 1;  // the last one is the input row
    // The first rows are shown at once; a load that ends now shows them as it ends.
    const bool firstRows = !firstShown_ && rows > 0 && done < total;
    if (!firstRows && sinceEvents_.elapsed() < kEventsEvery.count()) return;
    if (rows > 0) firstShown_ = true;
    grid_.grid().showSoFar();
    // Reports come from the table's own file once it gives rows, before that from the files
    // it refers to.
    if (rows > 0 && !waitingFor_.isEmpty()) {
        // The percentage would stand still meanwhile: what it waits for is said instead,
        // short enough for the names to show beside the table's own on the right.
        said_ = Text::tr("Строк %1, читаются таблицы %2…").arg(rows).arg(waitingFor_);
    } else if (rows > 0) {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        said_ =
            Text::tr("Загрузка таблицы «%1»: строк %2, %3 %…").arg(what_).arg(rows).arg(percent);
    } else {
        said_ = Text::tr("Загрузка таблицы «%1»…").arg(what_);
    }
    tell();
    if (!window_.isVisible() && !window_.testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        window_.show();  // the window that opens with this table
    }
    QApplication::processEvents();
    sinceEvents_.start();
    if (stopAsked_) throw WorkStopped();
}

void ShownLoad::tell() {
    QString text = said_;
    if (heldOff_) {
        text += Text::tr(
            " Править, сохранять, искать и сортировать её можно будет, когда она "
            "загрузится целиком.");
    }
    if (closeAsked_) text += Text::tr(" Окно закроется, когда она загрузится.");
    status_.setProgress(text);
}

bool ShownLoad::letThrough(QObject* watched, QEvent* event) const {
    // Another table may be chosen: its choice stops this load.
    if (within(&selector_, watched) || within(selector_.view()->window(), watched)) return true;
    if (!within(&grid_, watched)) return false;
    if (auto* key = dynamic_cast<QKeyEvent*>(event)) return movesAbout(*key);
    return true;  // the scroll bars, the wheel, a click on a cell (it edits nothing)
}

bool ShownLoad::eventFilter(QObject* watched, QEvent* event) {
    // The window system's events reach a window first and then its widgets, where they are
    // judged.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
        case QEvent::Close:
            if (watched != &window_) return false;
            closeAsked_ = true;
            event->ignore();
            tell();
            return true;
        case QEvent::Shortcut:
            return true;
        case QEvent::ShortcutOverride:
            if (letThrough(watched, event)) return false;
            event->accept();  // taken as the widget's own key: no shortcut fires
            return true;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            if (letThrough(watched, event)) return false;
            if (!heldOff_) {
                heldOff_ = true;
                tell();
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return !letThrough(watched, event);
        default:
            return false;
    }
}
