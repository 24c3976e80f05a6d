// The form as it was designed: controls, places, sizes, anchors, captions and tab order.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>

#include "app/TableChoices.h"
#include "app/window/FolderOpening.h"
#include "app/window/DatabaseSession.h"
#include "app/TableTexts.h"
#include "app/window/GridFinder.h"
#include "app/window/JournalKeeping.h"
#include "app/window/KeyReferences.h"
#include "app/window/MainMenu.h"
#include "app/window/NewRecords.h"
#include "app/window/Orientation.h"
#include "app/window/RecordCard.h"
#include "app/window/RecoveryKeeping.h"
#include "app/window/ReferenceNames.h"
#include "app/window/RowCommands.h"
#include "app/window/RowWarnings.h"
#include "app/window/SaveMerge.h"
#include "app/window/TablePrint.h"
#include "app/window/TableSession.h"
#include "app/window/TableTransfer.h"
#include "app/window/UndoBound.h"
#include "app/window/Unit1.h"
#include "app/window/parts/WindowFit.h"
#include "platform/widgets/Anchors.h"
#include "storage/RecordStream.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Unit1Form)
};
constexpr Anchors kStretch{true, true, true, true};
constexpr Anchors kStretchAcross{true, true, true, false};
}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    // "[*]" is where the title shows "*" while there are unsaved edits.
    setWindowTitle(Text::tr("Учет транспортных средств и их владельцев[*]"));
    move(210, 79);
    resize(739, 569);
    fitToScreen(*this, QSize(700, 500));
    // The design font was an 11-pixel "MS Sans Serif"; the desktop's own sans-serif at the
    // same size stands in for it.
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    // The reasons for marked rows are tooltips; they help also while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    OnCreate = [this](TObject* sender) {
        FormCreate(sender);
        session_->loaded();
        folders_->started();
        keeping_->offerUnsaved();
        // The keys work in the grid from the start, on a cell that shows where they are.
        pTable->goToRow(0);
    };

    undoStack = new QUndoStack(this);
    // The bars are there before the controls are placed, so that the client area has its
    // final size when they are anchored in it.
    menus_ = std::make_unique<MainMenu>(*this);
    statusBar();
    layOut();
    placeControls();
    makeParts();
}

void TForm1::placeControls() {
    QWidget* client = clientArea();

    Panel1 = new TPanel(client);
    cmbSelect = new TComboBox(Panel1);
    for (int k = 0; k < kTableCount; ++k) {
        cmbSelect->addItem(itemText(tableChoice(k)));
    }
    cmbSelect->OnChange = [this](TObject* /*sender*/) { session_->switchToChosen(); };
    cmbSelect->OnSelect = cmbSelect->OnChange;
    // The selector is as wide as its longest item needs (the design's 145 pixels cut it);
    // the left panel widens by as much and the right one gives the room up.
    cmbSelect->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int selectorWidth = std::max(145, cmbSelect->sizeHint().width());
    const int widen = selectorWidth - 145;

    place(Panel1, {-8, 0, 185 + widen, 481});
    Panel2 = new TPanel(client);
    place(Panel2, {168 + widen, 0, 521 - widen, 481}, kStretch);
    Panel2->setCaption("Panel2");

    // pHead first, so that pTable lies above it and covers all of it below its own top edge.
    pHead = new TStringGridView(Panel2);
    // The header keeps its height: stretched downwards it would shrink with a smaller window.
    place(pHead, {0, 8, 521 - widen, 33}, kStretchAcross);
    pHead->grid().setRowCount(1);
    pHead->setFixedCols(1);
    pHead->setSelectionMode(QAbstractItemView::NoSelection);
    pHead->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pHead->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pHead->setFocusPolicy(Qt::NoFocus);  // only shows the titles: out of the tab chain
    pHead->setColumnsResizable(true);

    place(cmbSelect, {16, 24, selectorWidth, 21});
    cmbSelect->view()->setMinimumWidth(cmbSelect->view()->sizeHintForColumn(0));

    pTable = new TStringGridView(Panel2);
    place(pTable, {0, 40, 521 - widen, 401}, kStretch);
    pTable->setEditing(true);
    // A word that begins with '<' would end the field when the file is read back.
    pTable->gridModel().setTextRule([](const AnsiString& text) { return !hasBreakWord(text); });
    pTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    pHead->followHorizontalScroll(*pTable);
    // Both grids keep the same column widths, also when the user drags a column edge.
    connect(&pTable->gridModel(), &GridModel::widthChanged, pHead, [this](int col, int width) {
        if (col < pHead->grid().ColCount()) pHead->grid().setColWidths(col, width);
    });
    connect(&pHead->gridModel(), &GridModel::widthChanged, pTable, [this](int col, int width) {
        if (col < pTable->grid().ColCount()) pTable->grid().setColWidths(col, width);
    });
    // A double click on a title's edge fits the column to its title and the rows in sight.
    connect(pHead, &TStringGridView::dividerDoubleClicked, pTable, [this](int col) {
        pTable->grid().setColWidths(col, std::max({pHead->widthToFit(col), pTable->widthToFit(col),
                                                   TStringGridView::kMinColWidth}));
    });

    pBtnAdd = new TButton(Panel1);
    place(pBtnAdd, {16, 56, selectorWidth, 25});
    pBtnAdd->setText(Text::tr("Добавить объект"));
    pBtnAdd->OnClick = [this](TObject* /*sender*/) { rows_->addRowAndGoThere(); };
    pBtnAdd->setToolTip(QString::fromUtf8("Ctrl+N"));

    pBtnSave = new TButton(Panel1);
    place(pBtnSave, {16, 96, selectorWidth, 25});
    pBtnSave->setText(Text::tr("Сохранить изменения"));
    pBtnSave->OnClick = [this](TObject* sender) { pBtnSaveClick(sender); };
    pBtnSave->setToolTip(QString::fromUtf8("Ctrl+S"));

    setTabOrder(cmbSelect, pBtnAdd);
    setTabOrder(pBtnAdd, pBtnSave);
    setTabOrder(pBtnSave, pTable);
}
