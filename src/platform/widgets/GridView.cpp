#include "platform/widgets/GridView.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QValidator>

namespace {

// Lets into the editor only what the model would store, so that a refused character is
// refused as it is typed, not silently when the edit ends.
class CellValidator : public QValidator {
  public:
    CellValidator(const GridModel& model, QObject* parent) : QValidator(parent), model_(model) {}
    State validate(QString& input, int& /*pos*/) const override {
        return model_.acceptsText(input) ? Acceptable : Invalid;
    }

  private:
    const GridModel& model_;
};

class CellDelegate : public QStyledItemDelegate {
  public:
    CellDelegate(const GridModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setValidator(new CellValidator(model_, line));
        }
        return editor;
    }

  private:
    const GridModel& model_;
};

}  // namespace

TStringGridView::TStringGridView(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<GridModel>(grid_)) {
    setModel(model_.get());
    setItemDelegate(new CellDelegate(*model_, this));
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setEditTriggers(NoEditTriggers);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // One height for every row, never measured: that is what keeps large grids fast.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(TStringGrid::kDefaultColWidth);

    connect(model_.get(), &GridModel::widthChanged, this,
            [this](int col, int width) { horizontalHeader()->resizeSection(col, width); });
    // A reset rebuilds the header's sections at their default size.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int /*old*/, int width) {
                if (col < grid_.ColCount()) grid_.setColWidths(col, width);
            });
    applyWidths();
}

TStringGridView::~TStringGridView() {
    // The view lets go of the model before the model and the grid go.
    setModel(nullptr);
}

void TStringGridView::setEditing(bool editing) {
    model_->setEditable(editing);
    setEditTriggers(editing ? (AnyKeyPressed | DoubleClicked | EditKeyPressed | SelectedClicked)
                            : NoEditTriggers);
}

void TStringGridView::followHorizontalScroll(TStringGridView& leader) {
    leader_ = &leader;
    connect(leader.horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { takeLeaderRange(); });
    connect(leader.horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    takeLeaderRange();
}

void TStringGridView::updateGeometries() {
    QTableView::updateGeometries();
    // Our own range is computed from our own width; the leader's may be wider (its vertical
    // scroll bar takes room), and we must be able to go as far as it does.
    if (leader_) takeLeaderRange();
}

void TStringGridView::applyWidths() {
    for (int col = 0; col < grid_.ColCount(); ++col) {
        horizontalHeader()->resizeSection(col, grid_.ColWidths(col));
    }
}

void TStringGridView::takeLeaderRange() {
    QScrollBar* own = horizontalScrollBar();
    QScrollBar* lead = leader_->horizontalScrollBar();
    own->setRange(lead->minimum(), lead->maximum());
    own->setValue(lead->value());
}
