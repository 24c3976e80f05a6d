/*
 * Keeps the grid's history as commands on a QUndoStack. Model signals give the recorder the
 * content before and after a change; it wraps each change in a command carrying the current step
 * number, and the stack merges commands with equal numbers until a zero timer raises the number.
 * Undo and redo write to the same grid and so pause the recorder meanwhile. Whole tables shown in
 * place of others are a second kind of command, which works through two callbacks, and both kinds
 * can drop their content to free memory.
 */
#include "app/window/parts/UndoCommands.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(UndoCommands)
};

constexpr int kGridEditId = 0x6772;  // merges the steps of one turn of the event loop

// The steps of one user action on the grid, undone in reverse order.
std::size_t bytesOf(const AnsiString& text) { return sizeof(AnsiString) + text.str().capacity(); }
std::size_t bytesOf(const GridCells& cells) {
    std::size_t bytes = sizeof(GridCells);
    for (const AnsiString& text : cells.cells) bytes += bytesOf(text);
    return bytes;
}
std::size_t bytesOf(const CellStep& step) { return bytesOf(step.before) + bytesOf(step.after); }
std::size_t bytesOf(const RowsInserted&) { return sizeof(RowsInserted); }
std::size_t bytesOf(const RowsRemoved& step) { return bytesOf(step.rows); }
std::size_t bytesOf(const GridReplaced& step) { return bytesOf(step.before) + bytesOf(step.after); }
std::size_t bytesOf(const GridStep& step) {
    return std::visit([](const auto& change) { return bytesOf(change); }, step);
}

// One entry of the undo stack, with its changes in the order they happened. It is created after
// the first change is already in the grid and grows through mergeWith.
class GridEditCommand : public QUndoCommand, public HeldStep {
  public:
    GridEditCommand(TStringGridView& view, GridEditRecorder& recorder, int step, GridStep first)
        : view_(view), recorder_(recorder), step_(step) {
        bytes_ = bytesOf(first);
        steps_.push_back(std::move(first));
        setText(Text::tr("правку"));
    }

    int id() const override { return kGridEditId; }
    int step() const { return step_; }
    bool mergeWith(const QUndoCommand* other) override {
        // The stack offers only commands with an equal id, and kGridEditId is given by this class
        // alone in this code, so the cast needs no check.
        const auto* next = static_cast<const GridEditCommand*>(other);
        // A fallen command takes no more steps: the earlier ones are gone, and undoing the rest
        // alone would stop halfway through the action.
        if (next->step_ != step_ || fallen_) return false;
        for (const GridStep& step : next->steps_) steps_.push_back(step);
        bytes_ += next->bytes_;
        return true;
    }

    std::size_t bytes() const override { return bytes_; }
    void fallOff() override {
        steps_.clear();
        // clear() keeps the vector's capacity; this asks for that memory back too.
        steps_.shrink_to_fit();
        bytes_ = 0;
        fallen_ = true;
    }

    void undo() override {
        // The writes below raise the same model signals as a user's edit; unpaused, they would be
        // pushed as new commands in the middle of an undo.
        const GridEditRecorder::Pause pause(recorder_);
        TStringGrid& grid = view_.grid();
        // Backwards, because the row numbers of a step fit the grid only as the steps before it
        // left it.
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            std::visit([&](const auto& change) { undoStep(grid, change); }, *step);
        }
    }
    void redo() override {
        // QUndoStack::push calls redo at once, when the change is already in the grid, so the
        // first call only clears the flag.
        if (done_) {
            done_ = false;
            return;
        }
        const GridEditRecorder::Pause pause(recorder_);
        TStringGrid& grid = view_.grid();
        for (const GridStep& step : steps_) {
            std::visit([&](const auto& change) { redoStep(grid, change); }, step);
        }
    }

  private:
    static void undoStep(TStringGrid& grid, const CellStep& step) {
        grid.setCells(step.col, step.row, step.before);
    }
    static void redoStep(TStringGrid& grid, const CellStep& step) {
        grid.setCells(step.col, step.row, step.after);
    }
    static void undoStep(TStringGrid& grid, const RowsInserted& step) {
        // deleteRows takes the first and last row, both included: 3 rows inserted at 5 are removed
        // as 5 to 7.
        grid.deleteRows(step.at, step.at + step.count - 1);
    }
    static void redoStep(TStringGrid& grid, const RowsInserted& step) {
        grid.insertRows(step.at, step.count);
    }
    static void undoStep(TStringGrid& grid, const RowsRemoved& step) {
        // Room is made first, then the kept texts are written into the new rows.
        grid.insertRows(step.at, step.rows.rows);
        for (int row = 0; row < step.rows.rows; ++row) {
            for (int col = 0; col < step.rows.cols && col < grid.ColCount(); ++col) {
                grid.setCells(col, step.at + row, step.rows.at(col, row));
            }
        }
    }
    static void redoStep(TStringGrid& grid, const RowsRemoved& step) {
        grid.deleteRows(step.at, step.at + step.rows.rows - 1);
    }
    static void undoStep(TStringGrid& grid, const GridReplaced& step) { step.before.putInto(grid); }
    static void redoStep(TStringGrid& grid, const GridReplaced& step) { step.after.putInto(grid); }

    TStringGridView& view_;
    GridEditRecorder& recorder_;
    int step_;
    std::vector<GridStep> steps_;
    std::size_t bytes_ = 0;
    bool done_ = true;
};

// Copies whole rows, last included, cell after cell along each row: first 4 and last 6 give 3
// rows.
GridCells rowsOf(const TStringGrid& grid, int first, int last) {
    GridCells rows;
    rows.cols = grid.ColCount();
    rows.rows = last - first + 1;
    for (int row = first; row <= last; ++row) {
        for (int col = 0; col < rows.cols; ++col) rows.cells.push_back(grid.Cells(col, row));
    }
    return rows;
}

}  // namespace

GridEditRecorder::GridEditRecorder(TStringGridView& view, QUndoStack& stack)
    : QObject(&view), view_(view), stack_(stack) {
    GridModel* model = &view.gridModel();
    connect(model, &GridModel::cellChanging, this, [this](int col, int row) {
        // The old text can be read only now, before the model stores the new one; after stays
        // empty until dataChanged.
        if (paused_ == 0) changing_ = CellStep{col, row, view_.grid().Cells(col, row), {}};
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        // Nothing is held when the change came during a pause or was not announced by
        // cellChanging, and then there is nothing to record.
        if (!changing_) return;
        CellStep step = std::move(*changing_);
        changing_.reset();
        step.after = view_.grid().Cells(step.col, step.row);
        record(std::move(step));
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (paused_ == 0) record(RowsInserted{first, last - first + 1});
            });
    // Taken before the removal, while the cells can still be read.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (paused_ == 0) record(RowsRemoved{first, rowsOf(view_.grid(), first, last)});
            });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A reset tells nothing of what changed, so the whole grid is kept before it and again
        // after it.
        if (paused_ == 0) resetting_ = GridCells::of(view_.grid());
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!resetting_) return;
        GridReplaced step{std::move(*resetting_), GridCells::of(view_.grid())};
        resetting_.reset();
        record(std::move(step));
    });
}

GridEditRecorder::Amend::Amend(GridEditRecorder& recorder) : recorder_(recorder) {
    // index() counts the commands done, so the one that led here is at index - 1; at 0 there is
    // none.
    const int index = recorder_.stack_.index();
    const auto* last =
        index > 0 ? dynamic_cast<const GridEditCommand*>(recorder_.stack_.command(index - 1))
                  : nullptr;
    if (!last) {
        paused_ = true;
        ++recorder_.paused_;
        return;
    }
    // The stack merges a command of the same step into the one on top.
    recorder_.step_ = last->step();
    recorder_.amending_ = true;
}

GridEditRecorder::Amend::~Amend() {
    if (paused_) {
        --recorder_.paused_;
        return;
    }
    recorder_.amending_ = false;
    // Without a new number, the user's next edit would merge into the amended step as well.
    recorder_.endStep();
}

void GridEditRecorder::record(GridStep step) {
    if (paused_ > 0) return;
    stack_.push(new GridEditCommand(view_, *this, step_, std::move(step)));
    // One timer serves all the changes of a turn. During an Amend none is started, as its
    // destructor ends the step.
    if (stepEnding_ || amending_) return;
    // What follows once the event loop has turned is another action.
    stepEnding_ = true;
    // Zero delay means after the current events are handled. With this as context, the call is
    // dropped if the recorder is destroyed first.
    QTimer::singleShot(0, this, [this] {
        stepEnding_ = false;
        endStep();
    });
}

TableShownCommand::TableShownCommand(const QString& text, TableState before,
                                     std::function<void(const TableState&)> show,
                                     std::function<TableState()> capture)
    : before_(std::move(before)), show_(std::move(show)), capture_(std::move(capture)) {
    setText(text);
}

std::size_t TableState::bytes() const {
    std::size_t held = sizeof(TableState) + edits.bytes();
    if (copy) held += bytesOf(*copy);
    // Shared with the window while it shows that version, but held by this step after.
    if (loadedBytes) held += loadedBytes->size();
    return held;
}

void TableShownCommand::fallOff() {
    before_ = TableState{.table = before_.table};
    after_ = TableState{};
    fallen_ = true;
}

void TableShownCommand::undo() {
    if (fallen_) return;
    // The order matters: show_ replaces what the window holds, so the state to redo has to be
    // captured before it.
    after_ = capture_();
    show_(before_);
}

void TableShownCommand::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    if (fallen_) return;
    // after_ was filled by the undo that must come before a redo.
    show_(after_);
    after_ = TableState{};  // taken again at the next undo
}
