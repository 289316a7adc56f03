/*
 * A three-tab settings dialog: company information is written through cl::saveCompany on the
 * session connection, while decimal places and system options go through cl::SettingsStore. Tabs
 * are filled lazily: showTab loads a tab the first time it becomes current and loadTab records a
 * snapshot of its control values in m_loaded. unsavedTabs compares those snapshots with the
 * current values, and askToLeave names the changed tabs. Save acts only on the current tab; a
 * successful save refreshes that tab's snapshot and closes the dialog with accept, while a refused
 * or failed save keeps it open.
 */
#include "app/admin/Unit_SysSet.h"

#include "app/forms/base/UnitBaseManagerForm.h"
#include "core/Prompter.h"
#include "data/stores/SettingsStore.h"
#include "data/UnitDm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds a new store on each call from the session's ini, settings and program directory path, so
// nothing is cached between loads and saves.
cl::SettingsStore settingsStore() {
    cl::Tdm& dm = cl::dm();
    return cl::SettingsStore(dm.ini(), dm.settings(), dm.programDir().path());
}

// Every pick list in the dialog is created here, so all of them share the same items setup and
// typing behaviour.
TComboBox* pickList(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new TComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setTypingSwallowed(true);
    return c;
}

} // namespace

TfrmSysSet::TfrmSysSet(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmSysSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    MainPage = new QTabWidget(this);
    MainPage->setObjectName(QStringLiteral("MainPage"));
    // The tabs are added in the order TabCompany, TabDecimals, TabOptions, because showTab,
    // loadTab, askToLeave and btnSaveClick use these constants as tab-widget indices.
    MainPage->addTab(buildCompanyTab(), QStringLiteral("公司信息"));
    MainPage->addTab(buildDecimalsTab(), QStringLiteral("小数点设置"));
    MainPage->addTab(buildOptionsTab(), QStringLiteral("系统参数"));

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSave, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(85);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->addWidget(MainPage, 1);
    root->addLayout(buttons);
    setFixedSize(560, 500);

    connect(btnSave, &QPushButton::clicked, this, &TfrmSysSet::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // btnAutoDir is created by buildOptionsTab, so this connection must come after the tabs are
    // built.
    connect(btnAutoDir, &QPushButton::clicked, this, &TfrmSysSet::btnAutoDirClick);
    connect(MainPage, &QTabWidget::currentChanged, this, &TfrmSysSet::showTab);

    // setCurrentIndex emits nothing when that tab is already current, so the first tab is loaded
    // by the direct call; showTab's snapshot check stops a second load.
    MainPage->setCurrentIndex(TabCompany);
    showTab(TabCompany);
}

void TfrmSysSet::showTab(int tab) {
    // Only the first visit loads; later visits keep the user's edits instead of reading storage
    // again.
    if (m_loaded.contains(tab)) return;
    loadTab(tab);
}

void TfrmSysSet::execute(QWidget* parent) {
    TfrmSysSet frm(parent);
    cl::runModal(frm);
}

QWidget* TfrmSysSet::buildCompanyTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setVerticalSpacing(10);
    // Each entry binds a member pointer to its object name and label, so one loop creates, names
    // and places all nine edits.
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* label;
    } fields[] = {{&edtName, "edtName", "公司名称"}, {&edtAddr, "edtAddr", "联系地址"},
                  {&edtMan, "edtMan", "联系人"},     {&edtPhone, "edtPhone", "联系电话"},
                  {&edtFax, "edtFax", "传真号码"},   {&edtEmail, "edtEmail", "电子邮箱"},
                  {&edtYB, "edtYB", "邮政编码"},     {&edtURL, "edtURL", "公司网址"},
                  {&edtNote, "edtNote", "公司描述"}};
    int row = 0;
    for (const auto& f : fields) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(f.name));
        e->setMaxLength(1000);
        *f.edit = e;
        auto* label = new QLabel(QString::fromUtf8(f.label), page);
        label->setBuddy(e);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(e, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TfrmSysSet::buildDecimalsTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(40, 30, 40, 20);
    grid->setVerticalSpacing(14);
    // The index equals the number of places, e.g. "2" sits at index 2; loadTab selects by the
    // stored value and saveDecimals saves the index, so the list must stay 0 to 4 in order.
    const QStringList places{"0", "1", "2", "3", "4"};
    cbbPrice = pickList(page, "cbbPrice", places);
    cbbCnt = pickList(page, "cbbCnt", places);
    cbbMoney = pickList(page, "cbbMoney", places);
    const struct {
        TComboBox* box;
        const char* label;
    } rows[] = {{cbbPrice, "单价小数位数 "}, {cbbCnt, "数量小数位数 "}, {cbbMoney, "金额小数位数 "}};
    int row = 0;
    for (const auto& r : rows) {
        r.box->setFixedWidth(120);
        auto* label = new QLabel(QString::fromUtf8(r.label), page);
        label->setBuddy(r.box);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(r.box, row, 1, Qt::AlignLeft);
        ++row;
    }
    auto* note = new QLabel(QStringLiteral("提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点\n"
                                           "位数会影响已录入单据的小数点位数。"),
                            page);
    note->setObjectName(QStringLiteral("lbNote"));
    note->setStyleSheet(QStringLiteral("color:#C00000;"));
    grid->addWidget(note, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TfrmSysSet::buildOptionsTab() {
    auto* page = new QWidget;
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(16, 12, 16, 12);
    auto* checks = new QGridLayout;
    checks->setVerticalSpacing(6);
    const struct {
        QCheckBox** box;
        const char* name;
        const char* caption;
    } flags[] = {{&btnUpUser, "btnUpUser", "记住上次登陆的用户名"},
                 {&btnOpMan, "btnOpMan", "经手人默认为当前操作员"},
                 {&btnOutPriceInCos, "btnOutPriceInCos", "出库时使用平均成本价"},
                 {&btnInPriceInCos, "btnInPriceInCos", "入库时使用平均成本价"},
                 {&btnStockTip, "btnStockTip", "出库数量大于库存数量给出提示"},
                 {&btnShowZero, "btnShowZero", "不显示库存数量为0的记录"},
                 {&btnShowWarning, "btnShowWarning", "显示库存上下限报警窗口"},
                 {&btnState, "btnState", "库存窗口不显示已停用商品"},
                 {&btnSameName, "btnSameName", "录入商品时不允许商品名称相同"},
                 {&btnSameKg, "btnSameKg", "录入商品时不允许规格型号相同"},
                 {&btnSavedPopPrint, "btnSavedPopPrint", "单据保存成功后弹出打印窗口"},
                 {&btnSaveAndSh, "btnSaveAndSh", "单据保存成功后自动执行审核过程"},
                 {&btnSpAutoCode, "btnSpAutoCode", "商品资料自动编码"},
                 {&btnEmpAutoCode, "btnEmpAutoCode", "职员档案自动编码"},
                 {&btnCusAutoCode, "btnCusAutoCode", "往来单位自动编码"},
                 {&btnPage, "btnPage", "启用分批分页机制显示数据"}};
    // Two columns: entry i goes to row i/2, column i%2, e.g. the sixth entry (i = 5) lands in row
    // 2, column 1.
    int i = 0;
    for (const auto& f : flags) {
        auto* b = new QCheckBox(QString::fromUtf8(f.caption), page);
        b->setObjectName(QLatin1String(f.name));
        *f.box = b;
        checks->addWidget(b, i / 2, i % 2);
        ++i;
    }
    root->addLayout(checks);
    root->addSpacing(8);

    QStringList sizes, counts;
    for (int s = cl::MinFontSize; s <= cl::MaxFontSize; ++s)
        sizes << QString::number(s);
    for (int c = cl::MinPageCount; c <= cl::MaxPageCount; c += cl::PageCountStep)
        counts << QString::number(c);
    cbbFontSize = pickList(page, "cbbFontSize", sizes);
    cbbPage = pickList(page, "cbbPage", counts);
    cbbDefaultUI = pickList(page, "cbbDefaultUI",
                            {QStringLiteral("快速入门"), QStringLiteral("基础资料"),
                             QStringLiteral("库存管理"), QStringLiteral("系统管理")});
    cbbIme = pickList(page, "cbbIme", {});
    // The input-method list is refilled each time it drops down; fillImeList keeps the current
    // choice.
    cbbIme->setOnDropDown([this] { fillImeList(); });
    cbbFontSize->setFixedWidth(70);
    cbbPage->setFixedWidth(70);

    auto* form = new QGridLayout;
    form->setVerticalSpacing(8);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("设置表格中的字体为"), page));
    fontRow->addWidget(cbbFontSize);
    fontRow->addWidget(new QLabel(QStringLiteral("号"), page));
    fontRow->addSpacing(24);
    auto* pageBefore = new QLabel(QStringLiteral("每次每页显示"), page);
    auto* pageAfter = new QLabel(QStringLiteral("条数据"), page);
    fontRow->addWidget(pageBefore);
    fontRow->addWidget(cbbPage);
    fontRow->addWidget(pageAfter);
    fontRow->addStretch();
    // The rows per batch are kept but not offered.
    m_pageLabels = {pageBefore, cbbPage, pageAfter};
    for (QWidget* w : m_pageLabels)
        w->setVisible(false);
    form->addLayout(fontRow, 0, 0, 1, 2);

    form->addWidget(new QLabel(QStringLiteral("导航界面默认页"), page), 1, 0, Qt::AlignRight);
    form->addWidget(cbbDefaultUI, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("设置默认输入法 "), page), 2, 0, Qt::AlignRight);
    form->addWidget(cbbIme, 2, 1);
    edtAutoDir = new QLineEdit(page);
    edtAutoDir->setObjectName(QStringLiteral("edtAutoDir"));
    edtAutoDir->setReadOnly(true);
    btnAutoDir = new QPushButton(QStringLiteral("..."), page);
    btnAutoDir->setObjectName(QStringLiteral("btnAutoDir"));
    btnAutoDir->setFixedWidth(32);
    btnAutoDir->setAutoDefault(false);
    auto* dirRow = new QHBoxLayout;
    dirRow->setSpacing(2);
    dirRow->addWidget(edtAutoDir);
    dirRow->addWidget(btnAutoDir);
    form->addWidget(new QLabel(QStringLiteral("自动备份目录："), page), 3, 0, Qt::AlignRight);
    form->addLayout(dirRow, 3, 1);
    form->setColumnStretch(1, 1);
    root->addLayout(form);
    root->addStretch();
    return page;
}

void TfrmSysSet::loadTab(int tab) {
    // Without a session the tab is neither filled nor snapshotted, so unsavedTabs ignores it and a
    // later visit tries again.
    if (!cl::hasDm()) return;
    if (tab == TabCompany) {
        cl::CompanyInfo c;
        // On a database error the message is shown and the fields are then filled from a
        // default-constructed CompanyInfo.
        try {
            c = cl::loadCompany(cl::dm().conn());
        } catch (const cl::db::DbError& e) {
            cl::ShowErrorMsg(e.message());
        }
        edtName->setText(c.name);
        edtAddr->setText(c.addr);
        edtMan->setText(c.man);
        edtPhone->setText(c.phone);
        edtFax->setText(c.fax);
        edtEmail->setText(c.email);
        edtYB->setText(c.yb);
        edtURL->setText(c.url);
        edtNote->setText(c.note);
    } else if (tab == TabDecimals) {
        const cl::DecimalSettings d = settingsStore().loadDecimals();
        cbbPrice->setCurrentIndex(d.pricePlaces);
        cbbCnt->setCurrentIndex(d.countPlaces);
        cbbMoney->setCurrentIndex(d.moneyPlaces);
    } else if (tab == TabOptions) {
        const cl::SystemOptions o = settingsStore().loadOptions();
        btnUpUser->setChecked(o.ifLogin);
        btnOpMan->setChecked(o.manType);
        btnOutPriceInCos->setChecked(o.outPriceInCos);
        btnInPriceInCos->setChecked(o.inPriceInCos);
        btnStockTip->setChecked(o.stockTip);
        btnShowZero->setChecked(o.showZero);
        btnShowWarning->setChecked(o.showWarning);
        btnState->setChecked(o.spState);
        btnSameName->setChecked(o.sameSpName);
        btnSameKg->setChecked(o.sameSpKg);
        btnSavedPopPrint->setChecked(o.savedPopPrint);
        btnSaveAndSh->setChecked(o.saveAndSh);
        btnSpAutoCode->setChecked(o.autoSpCode);
        btnEmpAutoCode->setChecked(o.autoEmpCode);
        btnCusAutoCode->setChecked(o.autoCusCode);
        btnPage->setChecked(o.iPage);
        // findText gives -1 for a stored size not in the list, leaving no selection; saveOptions
        // then stores MinFontSize, because the empty text does not parse.
        cbbFontSize->setCurrentIndex(cbbFontSize->findText(QString::number(o.fontSize)));
        cbbPage->setCurrentIndex(cbbPage->findText(QString::number(o.pageCount)));
        // An out-of-range page index selects nothing, and saveOptions then saves 0.
        cbbDefaultUI->setCurrentIndex(o.defaultUI >= 0 && o.defaultUI < cbbDefaultUI->count() ? o.defaultUI
                                                                                              : -1);
        cbbIme->clear();
        cbbIme->addItems(cl::inputMethodChoices(o.ime));
        // An empty stored name leaves no selection instead of selecting whichever entry comes
        // first.
        cbbIme->setCurrentIndex(o.ime.isEmpty() ? -1 : cbbIme->findText(o.ime));
        edtAutoDir->setText(o.autoDir);
    }
    // The snapshot is taken after filling, so the values as loaded become the baseline for
    // unsavedTabs.
    if (tab >= TabCompany && tab <= TabOptions) m_loaded[tab] = tabValues(tab);
}

// Builds a comparable list of a tab's current values. Decimals compare by index; options compare
// each check box as "name=1" or "name=0", found with findChildren across the whole dialog, plus
// the combo texts and the folder.
QStringList TfrmSysSet::tabValues(int tab) const {
    QStringList v;
    if (tab == TabCompany) {
        for (const QLineEdit* e : {edtName, edtAddr, edtMan, edtPhone, edtFax, edtEmail, edtYB, edtURL, edtNote})
            v << e->text();
    } else if (tab == TabDecimals) {
        for (const TComboBox* c : {cbbPrice, cbbCnt, cbbMoney})
            v << QString::number(c->currentIndex());
    } else if (tab == TabOptions) {
        for (const QCheckBox* b : findChildren<QCheckBox*>())
            v << b->objectName() + (b->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
        for (const TComboBox* c : {cbbFontSize, cbbPage, cbbDefaultUI, cbbIme})
            v << c->currentText();
        v << edtAutoDir->text();
    }
    return v;
}

// Tabs never loaded have no snapshot and so never count as changed.
QList<int> TfrmSysSet::unsavedTabs() const {
    QList<int> tabs;
    for (int tab = TabCompany; tab <= TabOptions; ++tab)
        if (m_loaded.contains(tab) && m_loaded.value(tab) != tabValues(tab)) tabs << tab;
    return tabs;
}

// Returns true when no loaded tab has changed or the user agrees to discard. Otherwise it switches
// to the first changed tab and returns false; e.g. with the company and options tabs changed, both
// are named and declining shows 公司信息.
bool TfrmSysSet::askToLeave() {
    QStringList names;
    int first = -1;
    for (int tab : unsavedTabs()) {
        if (first < 0) first = tab;
        names << QStringLiteral("“") + MainPage->tabText(tab) + QStringLiteral("”");
    }
    if (names.isEmpty()) return true;
    if (cl::AskYesNo(names.join(QStringLiteral("、")) + QStringLiteral("中的修改还没有保存，确定要放弃这些修改吗？")))
        return true;
    MainPage->setCurrentIndex(first);
    return false;
}

void TfrmSysSet::savedAndClose(int tab) {
    // The saved tab holds nothing unsaved now; closing asks about the others.
    m_loaded[tab] = tabValues(tab);
    accept();
}

void TfrmSysSet::fillImeList() {
    // The current name is kept only while something is selected; after the refill it is selected
    // again, or nothing is when it is no longer listed.
    const QString keep = cbbIme->currentIndex() >= 0 ? cbbIme->currentText() : QString();
    cbbIme->clear();
    cbbIme->addItems(cl::inputMethodChoices(keep));
    cbbIme->setCurrentIndex(keep.isEmpty() ? -1 : cbbIme->findText(keep));
}

void TfrmSysSet::btnAutoDirClick() {
    const QString dir =
        cl::prompter().folder(QStringLiteral("自动备份目录选择"), edtAutoDir->text().trimmed()).trimmed();
    if (!dir.isEmpty()) edtAutoDir->setText(dir);
}

void TfrmSysSet::btnSaveClick() {
    // Only the visible tab is saved; edits on other tabs stay unsaved.
    switch (MainPage->currentIndex()) {
    case TabCompany:
        return saveCompany();
    case TabDecimals:
        return saveDecimals();
    case TabOptions:
        return saveOptions();
    default:
        return;
    }
}

void TfrmSysSet::saveCompany() {
    // A blank name is refused before anything is written, and the focus moves to that field.
    if (edtName->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。"));
        edtName->setFocus();
        return;
    }
    cl::CompanyInfo c;
    c.name = edtName->text().trimmed();
    c.addr = edtAddr->text().trimmed();
    c.man = edtMan->text().trimmed();
    c.phone = edtPhone->text().trimmed();
    c.fax = edtFax->text().trimmed();
    c.email = edtEmail->text().trimmed();
    c.yb = edtYB->text().trimmed();
    c.url = edtURL->text().trimmed();
    c.note = edtNote->text().trimmed();
    cl::Tdm& session = cl::dm();
    try {
        cl::saveCompany(session.conn(), c);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(QStringLiteral("保存失败，错误信息：") + e.message());
        return;
    }
    // The session's copy is updated only after the database write has succeeded.
    session.setCompany(c);
    cl::ShowInfoMsg(QStringLiteral("公司信息保存成功！"));
    savedAndClose(TabCompany);
}

void TfrmSysSet::saveDecimals() {
    cl::SettingsStore store = settingsStore();
    cl::DecimalSettings d;
    // qMax turns a combo with no selection (-1) into 0 places.
    d.pricePlaces = qMax(0, cbbPrice->currentIndex());
    d.countPlaces = qMax(0, cbbCnt->currentIndex());
    d.moneyPlaces = qMax(0, cbbMoney->currentIndex());
    if (!store.saveDecimals(d)) {
        cl::ShowErrorMsg(QStringLiteral("保存失败，错误信息：") + store.error());
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("小数点设置成功！"));
    savedAndClose(TabDecimals);
}

void TfrmSysSet::saveOptions() {
    cl::SettingsStore store = settingsStore();
    cl::SystemOptions o;
    o.ifLogin = btnUpUser->isChecked();
    o.manType = btnOpMan->isChecked();
    o.outPriceInCos = btnOutPriceInCos->isChecked();
    o.inPriceInCos = btnInPriceInCos->isChecked();
    o.stockTip = btnStockTip->isChecked();
    o.showZero = btnShowZero->isChecked();
    o.showWarning = btnShowWarning->isChecked();
    o.spState = btnState->isChecked();
    o.sameSpName = btnSameName->isChecked();
    o.sameSpKg = btnSameKg->isChecked();
    o.savedPopPrint = btnSavedPopPrint->isChecked();
    o.saveAndSh = btnSaveAndSh->isChecked();
    o.autoSpCode = btnSpAutoCode->isChecked();
    o.autoEmpCode = btnEmpAutoCode->isChecked();
    o.autoCusCode = btnCusAutoCode->isChecked();
    o.iPage = btnPage->isChecked();
    bool ok = false;
    // Unparsable or empty text falls back to the lower bound of the range.
    const int size = cbbFontSize->currentText().toInt(&ok);
    o.fontSize = ok ? size : cl::MinFontSize;
    const int count = cbbPage->currentText().toInt(&ok);
    o.pageCount = ok ? count : cl::MinPageCount;
    o.defaultUI = qMax(0, cbbDefaultUI->currentIndex());
    o.ime = cbbIme->currentIndex() >= 0 ? cbbIme->currentText().trimmed() : QString();
    o.autoDir = edtAutoDir->text().trimmed();
    // Declining to create the folder, or failing to create it, ends the save before the store is
    // touched and keeps the dialog open.
    if (!backupFolderReady(o.autoDir)) return;
    if (!store.saveOptions(o)) {
        cl::ShowErrorMsg(QStringLiteral("保存失败，错误信息：") + store.error());
        return;
    }
    // Runs only after the store has accepted the options, so open grids pick up the new font size.
    TfrmBaseManager::applyFontSizeToOpenGrids();
    cl::ShowInfoMsg(QStringLiteral("参数已更改成功！"));
    savedAndClose(TabOptions);
}

bool TfrmSysSet::backupFolderReady(const QString& folder) {
    // An empty name or a folder that cannot be written to is the store's refusal.
    if (folder.isEmpty() || QFileInfo::exists(folder)) return true;
    const QString path = QDir::toNativeSeparators(folder);
    if (!cl::AskYesNo(QStringLiteral("自动备份目录不存在：") + path + QStringLiteral("\n是否现在创建这个目录？")))
        return false;
    // mkpath also creates missing parent folders, e.g. both levels of a/b when a is missing.
    if (QDir().mkpath(folder)) return true;
    cl::ShowErrorMsg(QStringLiteral("创建自动备份目录失败：") + path);
    return false;
}
