/*
 * Builds the shared frame of the bill registers: a tool bar, a body area holding the main grid, a
 * pop-up menu whose items stand for the tool buttons, and the "更多" menu. The base operations are
 * empty, so a derived register overrides them. The left-panel subclass moves the main grid into a
 * vertical splitter beside a search panel and keeps the criteria in FSearchObj. Each panel handler
 * updates FSearchObj and then calls RunSearch, which hands the stored criteria to the virtual
 * SearchRecord. Dates are stored as "yyyy-MM-dd" text and converted with dateText and textDate.
 */
#include "app/registers/UnitBaseDataManager.h"

#include "app/forms/base/ToolBarHelpers.h"
#include "app/forms/base/Unit_SetColVisible.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// ------------------------------------------------------------------ TfrmBaseDataManager

TfrmBaseDataManager::TfrmBaseDataManager(QWidget* parent) : TfrmBaseManager(parent) {
    const cl::PageToolBar tools = cl::makePageToolBar(this);
    QVBoxLayout* root = tools.root;
    ttBar = tools.bar;
    QHBoxLayout* bar = tools.buttons;
    // The spaces pad the caption, so the first button is drawn wider than the others.
    btnAdd = makeToolButton(ttBar, "btnAdd", QStringLiteral("      新建      "), QStyle::SP_FileIcon);
    btnMod = makeToolButton(ttBar, "btnMod", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = makeToolButton(ttBar, "btnDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnView = makeToolButton(ttBar, "btnView", QStringLiteral("查看"), QStyle::SP_FileDialogContentsView);
    btnRefresh = makeToolButton(ttBar, "btnRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    btnExcel = makeToolButton(ttBar, "btnExcel", QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btnPrint = makeToolButton(ttBar, "btnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogListView);
    btnSh = makeToolButton(ttBar, "btnSh", QStringLiteral("审核"), QStyle::SP_DialogApplyButton);
    btnNoSh = makeToolButton(ttBar, "btnNoSh", QStringLiteral("去审"), QStyle::SP_DialogCancelButton);
    btnSet = makeToolButton(ttBar, "btnSet", QStringLiteral("更多"), QStyle::SP_FileDialogInfoView);
    btnClose = makeToolButton(ttBar, "btnClose", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    // Buttons enter the row in this order, which is their left-to-right order on screen; the
    // stretch after them keeps them packed to the left.
    for (QToolButton* b :
         {btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint, btnSh, btnNoSh, btnSet, btnClose})
        bar->addWidget(b);
    bar->addStretch();

    // The body takes stretch 1 under the tool bar, so it gets all spare height. Its zero margins
    // and spacing let the grid reach the edges. Derived bases reach it through bodyArea() and
    // bodyLayout().
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    root->addWidget(m_body, 1);

    DBGridMain = new cl::DataGrid(m_body);
    DBGridMain->setObjectName(QStringLiteral("DBGridMain"));
    DBGridMain->setFooterVisible(true);
    DBGridMain->setAlternateColor(QColor(245, 245, 245));
    // With CustomContextMenu the grid emits customContextMenuRequested instead of showing Qt's
    // default menu; the connection below opens PopupMenu in response.
    DBGridMain->setContextMenuPolicy(Qt::CustomContextMenu);
    m_bodyLayout->addWidget(DBGridMain);
    setMainGrid(DBGridMain);
    applyFontSize(DBGridMain);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The button argument links each item to the tool button it stands for; items without a
    // shortcut (N4, N5, N7, N8, N18) pass an empty key sequence.
    N1 = addMenuItem("N1", QStringLiteral("新增单据"), QKeySequence(Qt::CTRL | Qt::Key_A), btnAdd,
                     [this] { AddRecord(); });
    N2 = addMenuItem("N2", QStringLiteral("修改单据"), QKeySequence(Qt::CTRL | Qt::Key_M), btnMod,
                     [this] { EditRecord(); });
    N3 = addMenuItem("N3", QStringLiteral("删除单据"), QKeySequence(Qt::CTRL | Qt::Key_D), btnDel,
                     [this] { DelRecord(); });
    N4 = addMenuItem("N4", QStringLiteral("查看单据"), {}, btnView, [this] { ViewRecord(); });
    N5 = addMenuItem("N5", QStringLiteral("刷新单据"), {}, btnRefresh, [this] { RefreshRecord(); });
    PopupMenu->addSeparator();
    N7 = addMenuItem("N7", QStringLiteral("导出EXCEL文件"), {}, btnExcel, [this] { btnExcelClick(); });
    N8 = addMenuItem("N8", QStringLiteral("打印报表"), {}, btnPrint, [this] { PrintRecord(); });
    PopupMenu->addSeparator();
    N15 = addMenuItem("N15", QStringLiteral("审核当前单据"), QKeySequence(Qt::CTRL | Qt::Key_S), btnSh,
                      [this] { ConfirRecord(); });
    N16 = addMenuItem("N16", QStringLiteral("去审当前单据"), QKeySequence(Qt::CTRL | Qt::Key_O), btnNoSh,
                      [this] { CancelRecord(); });
    PopupMenu->addSeparator();
    N18 = addMenuItem("N18", QStringLiteral("关闭当前窗口"), {}, btnClose, [this] { close(); });
    connect(DBGridMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(DBGridMain->viewport()->mapToGlobal(pos)); });

    // The helper builds the menu that btnSet drops down and returns its column-settings and
    // default-widths actions; N9 is the object name given to the column action.
    const cl::MoreMenuItems more = cl::makeMoreMenu(this, "N9", btnSet);
    MoreMenu = more.menu;
    N9 = more.columns;
    mmDefault = more.defaults;
    // Both actions run inside guarded, so an exception from the column dialog or the width reset
    // is shown instead of leaving the slot.
    connect(N9, &QAction::triggered, this, [this] { guarded([this] { N9Click(); }); });
    connect(mmDefault, &QAction::triggered, this, [this] { guarded([this] { mmDefaultClick(); }); });
    m_followers.watch(PopupMenu);

    cl::onClickGuarded(btnAdd, this, [this] { AddRecord(); });
    cl::onClickGuarded(btnMod, this, [this] { EditRecord(); });
    cl::onClickGuarded(btnDel, this, [this] { DelRecord(); });
    cl::onClickGuarded(btnView, this, [this] { ViewRecord(); });
    cl::onClickGuarded(btnRefresh, this, [this] { RefreshRecord(); });
    cl::onClickGuarded(btnExcel, this, [this] { btnExcelClick(); });
    cl::onClickGuarded(btnPrint, this, [this] { PrintRecord(); });
    cl::onClickGuarded(btnSh, this, [this] { ConfirRecord(); });
    cl::onClickGuarded(btnNoSh, this, [this] { CancelRecord(); });
    // Closing is connected straight to close(), without a guard, unlike the other buttons.
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    // The clicked index is discarded and ViewRecord takes no argument; when btnView is hidden or
    // disabled, runIfUsable returns false and the double click does nothing.
    connect(DBGridMain, &QAbstractItemView::doubleClicked, this,
            [this] { runIfUsable(btnView, [this] { ViewRecord(); }); });
}

TfrmBaseDataManager::~TfrmBaseDataManager() = default;

QAction* TfrmBaseDataManager::addMenuItem(const char* name, const QString& caption,
                                          const QKeySequence& shortcut, QAbstractButton* button,
                                          const std::function<void()>& action) {
    return m_followers.addItem(PopupMenu, name, caption, shortcut, button, action);
}

// Passes this page as the context to the shared helper, which decides from the button's state
// whether to run the action.
bool TfrmBaseDataManager::runIfUsable(QAbstractButton* button, const std::function<void()>& action) {
    return cl::runIfUsable(this, button, action);
}

void TfrmBaseDataManager::guarded(const std::function<void()>& action) {
    cl::runGuarded(action);
}

// Empty defaults: when a register does not override an operation, its button and menu entry do
// nothing.
void TfrmBaseDataManager::AddRecord() {}
void TfrmBaseDataManager::EditRecord() {}
void TfrmBaseDataManager::DelRecord() {}
void TfrmBaseDataManager::ViewRecord() {}
void TfrmBaseDataManager::RefreshRecord() {}
void TfrmBaseDataManager::PrintRecord() {}
void TfrmBaseDataManager::ConfirRecord() {}
void TfrmBaseDataManager::CancelRecord() {}

// The trimmed window title names the export.
void TfrmBaseDataManager::btnExcelClick() {
    ToExcel(DBGridMain, windowTitle().trimmed());
}

void TfrmBaseDataManager::N9Click() {
    TfrmSetCol::ShowMe(DBGridMain, captionTable(), objectName(), true, this);
}

void TfrmBaseDataManager::mmDefaultClick() {
    RestoreDefaultWidths(DBGridMain);
}

// ------------------------------------------------------------------ TfrmBaseDataLeftManager

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(QWidget* parent) : TfrmBaseDataManager(parent) {
    // Children can't collapse, so neither the panel nor the grids can be dragged down to zero
    // width.
    auto* split = new QSplitter(Qt::Horizontal, bodyArea());
    split->setObjectName(QStringLiteral("splLeft"));
    split->setChildrenCollapsible(false);
    bodyLayout()->addWidget(split);

    pgLeft = new QTabWidget(split);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    stLeft = new QWidget(pgLeft);
    stLeft->setObjectName(QStringLiteral("stLeft"));
    pgLeft->addTab(stLeft, QStringLiteral("查询信息"));
    auto* left = new QVBoxLayout(stLeft);
    left->setContentsMargins(4, 4, 4, 4);

    auto* lists = new QHBoxLayout;
    lsbYear = new QListWidget(stLeft);
    lsbYear->setObjectName(QStringLiteral("lsbYear"));
    // Relative steps come first, then the fixed years; yearRange recognises exactly these five
    // captions.
    lsbYear->addItems({QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
                       QStringLiteral("去年"), QStringLiteral("今年")});
    lsbMonth = new QListWidget(stLeft);
    lsbMonth->setObjectName(QStringLiteral("lsbMonth"));
    // Items read "1月份" to "12月份", followed by the whole year and the two halves; monthRange parses
    // these texts back, so the captions and that parser must change together.
    for (int m = 1; m <= 12; ++m)
        lsbMonth->addItem(QString::number(m) + QStringLiteral("月份"));
    lsbMonth->addItems({QStringLiteral("全年"), QStringLiteral("上半年"), QStringLiteral("下半年")});
    lists->addWidget(lsbYear);
    lists->addWidget(lsbMonth);
    left->addLayout(lists, 1);

    auto* form = new QGridLayout;
    dt1 = new QDateEdit(stLeft);
    dt1->setObjectName(QStringLiteral("dt1"));
    dt2 = new QDateEdit(stLeft);
    dt2->setObjectName(QStringLiteral("dt2"));
    for (QDateEdit* d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The list is cleared and refilled on every drop-down, so it always shows what
    // FillComboBoxField adds at that moment.
    cbbField = new TComboBox(stLeft);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->setKeysSwallowed(true);
    cbbField->setOnDropDown([this] {
        cbbField->clear();
        FillComboBoxField();
    });
    edtKey = new QLineEdit(stLeft);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    form->addWidget(new QLabel(QStringLiteral("开始日期"), stLeft), 0, 0);
    form->addWidget(dt1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("结束日期"), stLeft), 1, 0);
    form->addWidget(dt2, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("查询字段"), stLeft), 2, 0);
    form->addWidget(cbbField, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("查询内容"), stLeft), 3, 0);
    form->addWidget(edtKey, 3, 1);
    left->addLayout(form);
    auto* row = new QHBoxLayout;
    // Checked means an exact match; btnSearchClick stores the inverse as FLike.
    cbxLike = new QCheckBox(QStringLiteral("确精查询"), stLeft);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), stLeft);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    row->addWidget(cbxLike);
    row->addStretch();
    row->addWidget(btnSearch);
    left->addLayout(row);

    grpOptions = new QGroupBox(QStringLiteral("选项"), stLeft);
    grpOptions->setObjectName(QStringLiteral("grpOptions"));
    // A layout created with grpOptions as its parent becomes the group's layout, and addOption
    // reaches it through grpOptions->layout().
    new QVBoxLayout(grpOptions);
    left->addWidget(grpOptions);
    btnShed = addOption("btnShed", QStringLiteral("已审核单据"));
    btnNotSh = addOption("btnNotSh", QStringLiteral("未审核单据"));
    btnAll = addOption("btnAll", QStringLiteral("全部单据"));

    splGrids = new QSplitter(Qt::Vertical, split);
    splGrids->setObjectName(QStringLiteral("splGrids"));
    splGrids->setChildrenCollapsible(false);
    // The base constructor put DBGridMain into the body layout; reparenting it into splGrids moves
    // it into the upper pane of the splitter.
    DBGridMain->setParent(splGrids);
    splGrids->addWidget(DBGridMain);
    // Rows whose ISSH field is false are drawn with red text.
    DBGridMain->dataModel()->setTextColorWhereFalse(QStringLiteral("ISSH"), QColor(255, 0, 0));
    DBGridDetail = new cl::DataGrid(splGrids);
    DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
    DBGridDetail->setFooterVisible(true);
    DBGridDetail->setSelectionMode(QAbstractItemView::NoSelection);
    applyFontSize(DBGridDetail);
    splGrids->addWidget(DBGridDetail);
    // The main grid and the line grid share the height 3:2.
    splGrids->setStretchFactor(0, 3);
    splGrids->setStretchFactor(1, 2);

    split->addWidget(pgLeft);
    split->addWidget(splGrids);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The panel starts at 210 pixels; with stretch 0 it keeps that width when the window widens,
    // and the grids take the extra space.
    split->setSizes({210, 800});

    // Each option stores its state (已审核 gives bsComfir, 未审核 gives bsCancel, 全部 gives bsAll) and
    // searches again at once.
    connect(btnShed, &QRadioButton::clicked, this,
            [this] { guarded([this] { setBillState(TBillState::bsComfir); }); });
    connect(btnNotSh, &QRadioButton::clicked, this,
            [this] { guarded([this] { setBillState(TBillState::bsCancel); }); });
    connect(btnAll, &QRadioButton::clicked, this,
            [this] { guarded([this] { setBillState(TBillState::bsAll); }); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { guarded([this] { btnSearchClick(); }); });
    connect(lsbYear, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { guarded([this, item] { yearChosen(item->text()); }); });
    connect(lsbMonth, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { guarded([this, item] { monthChosen(item->text()); }); });
}

TfrmBaseDataLeftManager::~TfrmBaseDataLeftManager() = default;

QRadioButton* TfrmBaseDataLeftManager::addOption(const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, grpOptions);
    b->setObjectName(QLatin1String(name));
    b->setAutoExclusive(true); // all options of the group exclude each other
    grpOptions->layout()->addWidget(b);
    return b;
}

void TfrmBaseDataLeftManager::FillComboBoxField() {}
void TfrmBaseDataLeftManager::SearchRecord(const QString&, const QString&, const QString&, const QString&,
                                           bool, TBillState) {}

void TfrmBaseDataLeftManager::AddField(const QString& enName, const QString& chName) {
    // The item data is the two strings [enName, chName]; fieldObj reads them back.
    cbbField->addItem(chName, QVariant::fromValue(QStringList{enName, chName}));
}

TFieldObj TfrmBaseDataLeftManager::fieldObj(int index) const {
    const QStringList v = cbbField->itemData(index).toStringList();
    // An item whose data isn't exactly two strings gives an empty TFieldObj.
    if (v.size() != 2) return {};
    return {v.at(0), v.at(1)};
}

QStringList TfrmBaseDataLeftManager::searchFieldNames() {
    // The list as a drop-down builds it, without disturbing the combo's current choice.
    const int current = cbbField->currentIndex();
    QStringList names;
    {
        // The blocker keeps the temporary items and the restored index from firing change
        // handlers. New items are appended after the old count, read, then removed from the end.
        // For example, with 2 items present and 3 fields added, indices 2 to 4 are read and
        // removed.
        QSignalBlocker block(cbbField);
        const int count = cbbField->count();
        FillComboBoxField();
        for (int i = count; i < cbbField->count(); ++i)
            names << fieldObj(i).FEnName;
        while (cbbField->count() > count)
            cbbField->removeItem(cbbField->count() - 1);
        cbbField->setCurrentIndex(current);
    }
    return names;
}

// The text dates are converted back to QDate; text that doesn't match "yyyy-MM-dd" becomes an
// invalid QDate.
cl::bills::RegisterCriteria TfrmBaseDataLeftManager::criteria() const {
    cl::bills::RegisterCriteria c;
    c.begin = textDate(FSearchObj.FBeginDate);
    c.end = textDate(FSearchObj.FEndDate);
    c.fieldName = FSearchObj.FFieldName;
    c.fieldValue = FSearchObj.FFieldValue;
    c.like = FSearchObj.FLike;
    c.bs = FSearchObj.FBs;
    return c;
}

void TfrmBaseDataLeftManager::RunSearch() {
    SearchRecord(FSearchObj.FBeginDate, FSearchObj.FEndDate, FSearchObj.FFieldName, FSearchObj.FFieldValue,
                 FSearchObj.FLike, FSearchObj.FBs);
}

void TfrmBaseDataLeftManager::startSearch(const QDate& today) {
    // All criteria are reset first: no field or value, FLike false and bsAll. Only the month range
    // is filled in after that.
    FSearchObj = TSearchObj{};
    // The range runs from day 1 of today's month to the last day that LastDayOfMonth gives for it.
    FSearchObj.FBeginDate = dateText(QDate(today.year(), today.month(), 1));
    FSearchObj.FEndDate = dateText(cl::LastDayOfMonth(today));
    showDates();
    // setCurrentItem only highlights the items; itemClicked comes from the mouse, so this doesn't
    // start an extra search.
    selectListItem(lsbYear, QStringLiteral("今年"));
    selectListItem(lsbMonth, QString::number(today.month()) + QStringLiteral("月份"));
    RunSearch();
}

void TfrmBaseDataLeftManager::selectListItem(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    // When no caption matches exactly, the list keeps its current item.
    if (!found.isEmpty()) list->setCurrentItem(found.first());
}

void TfrmBaseDataLeftManager::showDates() {
    dt1->setDate(textDate(FSearchObj.FBeginDate));
    dt2->setDate(textDate(FSearchObj.FEndDate));
}

void TfrmBaseDataLeftManager::setBillState(TBillState bs) {
    FSearchObj.FBs = bs;
    RunSearch();
}

void TfrmBaseDataLeftManager::btnSearchClick() {
    FSearchObj.FBeginDate = dateText(dt1->date());
    FSearchObj.FEndDate = dateText(dt2->date());
    // A field comes only from a chosen item of the page's own list; a combo showing text without a
    // chosen item keeps the field stored before.
    if (!cbbField->currentText().trimmed().isEmpty() && cbbField->currentIndex() >= 0) {
        const TFieldObj f = fieldObj(cbbField->currentIndex());
        if (!f.FEnName.trimmed().isEmpty()) FSearchObj.FFieldName = f.FEnName.trimmed();
    }
    // The value is stored even when empty, replacing the previous one.
    FSearchObj.FFieldValue = edtKey->text().trimmed();
    FSearchObj.FLike = !cbxLike->isChecked();
    RunSearch();
}

bool TfrmBaseDataLeftManager::yearRange(const QString& item, const QDate& today, const QDate& storedBegin,
                                        QDate& begin, QDate& end) {
    // "上一年" and "下一年" step from the stored begin year; the fixed items count from today. For
    // example, with the stored begin in year Y, "下一年" gives Y+1 from January 1 to December 31.
    const QString s = item.trimmed();
    int year = 0;
    if (s == QStringLiteral("今年"))
        year = today.year();
    else if (s == QStringLiteral("去年"))
        year = today.year() - 1;
    else if (s == QStringLiteral("前年"))
        year = today.year() - 2;
    else if (s == QStringLiteral("上一年"))
        year = storedBegin.year() - 1;
    else if (s == QStringLiteral("下一年"))
        year = storedBegin.year() + 1;
    else
        return false;
    begin = QDate(year, 1, 1);
    end = QDate(year, 12, 31);
    return true;
}

bool TfrmBaseDataLeftManager::monthRange(const QString& item, const QDate& storedBegin, QDate& begin,
                                         QDate& end) {
    const QString s = item.trimmed();
    // Every month item uses the stored begin year, so picking "3月份" after "去年" gives March of last
    // year.
    const int y = storedBegin.year();
    if (s == QStringLiteral("全年")) {
        begin = QDate(y, 1, 1);
        end = QDate(y, 12, 31);
    } else if (s == QStringLiteral("上半年")) {
        begin = QDate(y, 1, 1);
        end = QDate(y, 6, 30);
    } else if (s == QStringLiteral("下半年")) {
        begin = QDate(y, 7, 1);
        end = QDate(y, 12, 31);
    } else if (s.endsWith(QStringLiteral("月份"))) {
        bool ok = false;
        // Cutting the two characters "月份" leaves the number: "11月份" gives 11, from the 1st to the
        // last day of month 11. A non-number or a value outside 1 to 12 returns false.
        const int m = s.left(s.size() - 2).toInt(&ok);
        if (!ok || m < 1 || m > 12) return false;
        begin = QDate(y, m, 1);
        end = cl::LastDayOfMonth(begin);
    } else {
        return false;
    }
    return true;
}

void TfrmBaseDataLeftManager::yearChosen(const QString& item) {
    if (item.trimmed().isEmpty()) return;
    QDate b, e;
    // An unknown caption returns before FSearchObj changes, so the criteria, the editors and the
    // list all stay as they were.
    if (!yearRange(item, QDate::currentDate(), textDate(FSearchObj.FBeginDate), b, e)) return;
    FSearchObj.FBeginDate = dateText(b);
    FSearchObj.FEndDate = dateText(e);
    showDates();
    RunSearch();
}

void TfrmBaseDataLeftManager::monthChosen(const QString& item) {
    if (item.trimmed().isEmpty()) return;
    QDate b, e;
    // The year is taken from the stored begin date, which yearChosen may just have set, so a year
    // click followed by a month click narrows within that year.
    if (!monthRange(item, textDate(FSearchObj.FBeginDate), b, e)) return;
    FSearchObj.FBeginDate = dateText(b);
    FSearchObj.FEndDate = dateText(e);
    showDates();
    RunSearch();
}
