// Writes screenshots of the main window, the master-data pages with their dialogs, the bill
// window, the account-set windows and the server windows into the folder given as the only
// argument.
// Every window runs on a fresh account set filled with sample rows; prompts and modal windows
// are worked through the same seams the window tests use, so nothing waits for a person.
//
//   QT_QPA_PLATFORM=offscreen chenglan_shots /tmp/shots
#include "../data/SheetFixtures.h"
#include "app/admin/Unit_EditUser.h"
#include "app/admin/Unit_InitSys.h"
#include "app/admin/Unit_SQL.h"
#include "app/admin/Unit_SysSet.h"
#include "app/admin/Unit_UserManager.h"
#include "app/bills/BillPages.h"
#include "app/bills/UnitBaseBillForm.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "app/masterdata/Unit_EditCustom.h"
#include "app/masterdata/Unit_EditEmployee.h"
#include "app/masterdata/Unit_EditSp.h"
#include "app/masterdata/Unit_ExcelTo.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/masterdata/Unit_ZlCkInfo.h"
#include "app/masterdata/Unit_ZlCustom.h"
#include "app/masterdata/Unit_ZlEmployee.h"
#include "app/masterdata/Unit_ZlSp.h"
#include "app/pickers/Unit_QueryPrice.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectDBill.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "app/shell/ApplicationPages.h"
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_AddDB.h"
#include "app/shell/Unit_Close.h"
#include "app/shell/Unit_Login.h"
#include "app/shell/Unit_MultiDB.h"
#include "app/shell/Unit_NetConfig.h"
#include "app/shell/Unit_UI.h"
#include "app/shell/Unit_YunConfig.h"
#include "core/ServiceKey.h"
#include "core/Decimal.h"
#include "core/IMCode.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/PageHelpers.h"
#include "support/ProgramFixture.h"
#include "support/Session.h"
#include "ui/ModalRunner.h"

#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_ExportInPD.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/registers/Unit_CKDB.h"
#include "app/queries/Unit_ShowStockWarning.h"
#include "app/queries/Unit_ViewStock.h"
#include "app/registers/Unit_CKJH.h"
#include "app/registers/Unit_KCPD.h"
#include "app/registers/Unit_SXCH.h"
#include "data/bills/BillReports.h"
#include "app/printing/ReportDesigner.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include "app/queries/Unit_BillLineReports.h"
#include "app/queries/Unit_InOutReports.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "app/printing/Unit_ImPortReport.h"
#include "app/printing/Unit_PrintBarCode.h"
#include "report/ReportLayout.h"
#include "app/statistics/Unit_SpLR.h"
#include "app/statistics/Unit_XSCount.h"
#include "app/statistics/Unit_YsGetCount.h"
#include "app/statistics/Unit_DaySaleReport.h"
#include "app/statistics/Unit_MoneySaleReport_Bill.h"
#include "app/statistics/Unit_YearSaleReport.h"
#include <QDateEdit>

using namespace cl;
using cltest::nodeNamed;
using cltest::selectRow;

namespace {

QString g_out;    // the output folder
int g_failed = 0; // pictures not written or steps that went wrong

// Notes a step that went wrong; the run goes on with the next picture.
bool check(bool ok, const char* what) {
    if (!ok) {
        ++g_failed;
        std::fprintf(stderr, "chenglan_shots: %s\n", what);
    }
    return ok;
}

void save(QWidget& w, const QString& name) {
    const QString file = g_out + QLatin1Char('/') + name;
    if (check(w.grab().save(file), qPrintable(QStringLiteral("cannot write ") + file)))
        std::printf("%s\n", qPrintable(file));
}

// Shows a modal window long enough to paint it, then saves it.
void shoot(QWidget& w, const QString& name) {
    w.show();
    QTest::qWait(50);
    save(w, name);
}

// Works the modal windows of the master-data pages: the handler for the window's class runs it;
// any other window is closed at once.
struct Dialogs {
    std::function<int(TfrmBase&)> handler;
    ScopedModalRunner runner{[this](TfrmBase& w) { return handler ? handler(w) : 0; }};
};

// A session on a fresh account set as the window tests sign in.
std::unique_ptr<cltest::Session> openSession(const QString& name) {
    auto session = std::make_unique<cltest::Session>(name);
    if (!check(session->connected().ok(), "cannot open the sample account set")) return nullptr;
    session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
    SysSettings& s = session->dm().settings();
    s.helpTip = false;
    s.iShowWarning = false;
    return session;
}

// ------------------------------------------------------------------------------ main window

void mainWindow() {
    auto session = openSession(QStringLiteral("主窗口账套"));
    if (!session) return;
    session->dm().settings().iDefaultUI = 1;
    TfrmMain w;
    cl::ScopedDialogRunner noDialogs([](QDialog&) { return int(QDialog::Rejected); });
    w.resize(1024, 768);
    w.show();
    if (!check(QTest::qWaitFor([&] { return w.firstPaintDone(); }), "the main window did not paint")) return;
    const char* const names[] = {"quickstart", "baseinfo", "stock", "system"};
    for (int i = 0; i < 4; ++i) {
        w.homePage()->pcUI->setCurrentIndex(i);
        save(w, QStringLiteral("main_%1.png").arg(QLatin1String(names[i])));
    }
    // A page in the strip: an empty page standing in for the outbound register.
    const cl::PageRegistry::PageFactory standIn = [](QWidget* parent) {
        auto* p = new QWidget(parent);
        p->setWindowTitle(QStringLiteral("出库单据管理"));
        return p;
    };
    cl::ScopedRegistration page(cl::OutboundBillEntry, standIn);
    w.runMenuEntry(QStringLiteral("mmSXCH"));
    save(w, QStringLiteral("main_with_page.png"));
    TfrmStartTips tips;
    tips.adjustSize();
    save(tips, QStringLiteral("main_starttips.png"));
}

// ------------------------------------------------------------------------------------ products

void products() {
    auto session = openSession(QStringLiteral("商品窗口账套"));
    if (!session) return;
    SysSettings& s = session->dm().settings();
    s.priceSet = QStringLiteral("0.00");
    s.countSet = QStringLiteral("0.");
    auto addClass = [&](int id, int parent, const QString& name) {
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)",
                      {{"i", id}, {"p", parent}, {"n", name}});
    };
    session->exec("DELETE FROM ZLSPCLASS");
    const char* const tops[] = {"五金工具", "电工电料", "水暖管件", "建筑材料", "劳保用品", "办公用品"};
    for (int i = 0; i < 6; ++i) {
        addClass(i + 1, 0, QString::fromUtf8(tops[i]));
        for (int j = 1; j <= 3; ++j)
            addClass(100 + i * 10 + j, i + 1,
                     QStringLiteral("%1-%2类").arg(QString::fromUtf8(tops[i])).arg(j));
    }
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线",   "开关面板",   "PPR水管",
                                 "水泥",     "劳保手套",   "签字笔", "内六角扳手", "插座"};
    const char* const brands[] = {"世达", "得力", "公牛", "正泰", "联塑"};
    const char* const units[] = {"把", "个", "卷", "米", "包"};
    db::Query q(session->dm().conn());
    q.prepare(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, SPINPRICE, "
        "SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, SPLOW, SPHI, IMCODE) VALUES "
        "(:c, :n, :b, :col, :kg, :sn, :k, :dw, :inp, :outp, :note, '2024-05-01 08:30:00', "
        "'2024-05-02 17:45:10', '系统管理员', :st, 5, 200, :im)");
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 300; ++i) {
        const QString name = QString::fromUtf8(names[i % 10]) + QString::number(i % 7 + 1) + "号";
        rows.append({QStringLiteral("S%1").arg(i, 5, 10, QChar('0')), name, QString::fromUtf8(brands[i % 5]),
                     i % 3 ? QStringLiteral("黑色") : QStringLiteral("银灰"),
                     QStringLiteral("%1mm").arg(6 + i % 12),
                     QStringLiteral("69012345%1").arg(i, 5, 10, QChar('0')), 100 + (i % 6) * 10 + 1 + i % 3,
                     QString::fromUtf8(units[i % 5]),
                     QVariant::fromValue(Decimal::parse(QString::number(3 + i % 40) + ".5").value()),
                     QVariant::fromValue(Decimal::parse(QString::number(5 + i % 50) + ".8").value()),
                     i % 4 ? QString() : QStringLiteral("常用"), i % 9 != 0, imCodeOf(name)});
    }
    q.execBatch(rows);

    Dialogs dialogs;
    TfrmMain main;
    main.resize(1280, 760);
    main.show();
    main.runMenuEntry(QStringLiteral("mmSpInfo"));
    auto* page = qobject_cast<TfrmZlSp*>(main.page(QStringLiteral("mmSpInfo")));
    if (!check(page != nullptr, "the product page did not open")) return;
    QTest::qWait(50);
    save(main, QStringLiteral("products.png"));
    page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("五金工具")));
    page->CheckBox1->click();
    page->DBGrid->dataModel()->setChecked(1, true);
    page->DBGrid->dataModel()->setChecked(2, true);
    QTest::qWait(50);
    save(main, QStringLiteral("products-class.png"));

    s.autoSpCode = true;
    dialogs.handler = [](TfrmBase& w) {
        if (auto* d = qobject_cast<TfrmEditSp*>(&w))
            shoot(*d, d->FOpt == otAdd ? QStringLiteral("products-add.png")
                                       : QStringLiteral("products-edit.png"));
        return 0;
    };
    page->btnAdd->click();
    if (check(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "S00012"), "product S00012 not found"))
        page->btnMod->click();
}

// ------------------------------------------------------------------------ partners, employees

void partners() {
    auto session = openSession(QStringLiteral("往来单位窗口账套"));
    if (!session) return;
    auto addClass = [&](const char* table, int id, int parent, const QString& name) {
        session->exec(QStringLiteral("INSERT INTO %1 (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)")
                          .arg(QLatin1String(table)),
                      {{"i", id}, {"p", parent}, {"n", name}});
    };
    addClass("ZLCUSTOMCLASS", 1, 0, QStringLiteral("批发客户"));
    addClass("ZLCUSTOMCLASS", 2, 1, QStringLiteral("华东批发"));
    addClass("ZLCUSTOMCLASS", 3, 0, QStringLiteral("供应商"));
    addClass("ZLCUSTOMCLASS", 4, 3, QStringLiteral("原料供应商"));
    addClass("ZLCUSTOMCLASS", 5, 0, QStringLiteral("零售客户"));
    addClass("ZLEMPLOYEECLASS", 1, 0, QStringLiteral("销售部"));
    addClass("ZLEMPLOYEECLASS", 2, 1, QStringLiteral("华东组"));
    addClass("ZLEMPLOYEECLASS", 3, 0, QStringLiteral("仓储部"));
    addClass("ZLEMPLOYEECLASS", 4, 3, QStringLiteral("一号仓库"));
    addClass("ZLEMPLOYEECLASS", 5, 0, QStringLiteral("财务部"));
    const QStringList cities = {"上海", "杭州", "南京", "苏州", "宁波", "合肥"};
    const QStringList trades = {"五金", "建材", "电子", "贸易", "日化", "机电"};
    {
        QVector<QVariantMap> partnerRows, employeeRows;
        db::Query q(session->dm().conn());
        q.prepare(
            "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSEMAIL, CUSMAN, CUSSTATE, CLASSID, "
            "IMCODE, INPUTDATE, LASTDATE, OPERMAN, CUSBANK, CUSNOTE, YSMONEY, YFMONEY) VALUES (:c, :n, :a, "
            ":p, :e, :m, :s, :k, '', '2024-05-01 08:30:00', '2024-05-02 17:45:10', '管理员', :b, "
            ":note, 0, 0)");
        for (int i = 1; i <= 300; ++i) {
            const QString city = cities[i % cities.size()], trade = trades[(i / 6) % trades.size()];
            partnerRows.append({{"c", QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'))},
                                {"n", city + trade + QStringLiteral("有限公司%1").arg(i)},
                                {"a", city + QStringLiteral("市中山路%1号").arg(i)},
                                {"p", QStringLiteral("0571-8%1").arg(1000000 + i * 37)},
                                {"e", QStringLiteral("sales%1@example.com").arg(i)},
                                {"m", QStringLiteral("联系人%1").arg(i)},
                                {"s", i % 9 != 0},
                                {"k", 1 + i % 5},
                                {"b", QStringLiteral("工商银行%1支行").arg(city)},
                                {"note", i % 4 ? QString() : QStringLiteral("月结30天")}});
        }
        q.execBatch(partnerRows);
        db::Query e(session->dm().conn());
        e.prepare("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPINDATE, EMPNOTE, "
                  "EMPSTATE, OPERMAN, IMCODE, INPUTDATE, LASTDATE, CLASSID) VALUES (:c, :n, :x, :p, :a, :d, "
                  ":note, :s, '管理员', '', '2024-05-01 08:30:00', '2024-05-02 17:45:10', :k)");
        const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
        const QStringList given = {"伟", "芳", "娜", "敏", "静", "强", "磊", "洋", "艳", "军"};
        for (int i = 1; i <= 200; ++i)
            employeeRows.append(
                {{"c", QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'))},
                 {"n", family[i % family.size()] + given[(i / 8) % given.size()] + given[i % given.size()]},
                 {"x", i % 3 ? QStringLiteral("男性") : QStringLiteral("女性")},
                 {"p", QStringLiteral("1390000%1").arg(1000 + i)},
                 {"a", cities[i % cities.size()] + QStringLiteral("市解放路%1号").arg(i)},
                 {"d", QDate(2018, 1, 1).addDays(i * 9)},
                 {"note", i % 5 ? QString() : QStringLiteral("试用期")},
                 {"s", i % 11 != 0},
                 {"k", 1 + i % 5}});
        e.execBatch(employeeRows);
    }
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("李伟芳");
    s.autoCusCode = true;
    s.autoEmpCode = true;

    Dialogs dialogs;
    dialogs.handler = [](TfrmBase& w) {
        if (auto* d = qobject_cast<TfrmEditCustom*>(&w)) {
            if (d->FOpt == otAdd) {
                d->edtName->setText(QStringLiteral("杭州新华五金有限公司"));
                d->edtClass->setText(QStringLiteral("1)批发客户"));
                d->edtMan->setText(QStringLiteral("周经理"));
                shoot(*d, QStringLiteral("partners-add.png"));
            } else {
                shoot(*d, QStringLiteral("partners-edit.png"));
            }
        } else if (auto* d = qobject_cast<TfrmEditEmployee*>(&w)) {
            if (d->FOpt == otAdd) {
                d->edtName->setText(QStringLiteral("孙晓明"));
                d->edtClass->setText(QStringLiteral("1)销售部"));
                shoot(*d, QStringLiteral("employees-add.png"));
            } else {
                shoot(*d, QStringLiteral("employees-edit.png"));
            }
        }
        w.close();
        return 0;
    };

    TfrmMain main;
    main.resize(1280, 760);
    main.show();
    main.runMenuEntry(QStringLiteral("mmCustom"));
    auto* cus = qobject_cast<TfrmZlCustom*>(main.page(QStringLiteral("mmCustom")));
    if (!check(cus != nullptr, "the partner page did not open")) return;
    QTest::qWait(50);
    save(main, QStringLiteral("partners.png"));
    cus->tvClass->setCurrentItem(nodeNamed(cus->tvClass, QStringLiteral("供应商")));
    QTest::qWait(50);
    save(main, QStringLiteral("partners-class.png"));
    check(selectRow(cus->DBGrid, "CUSCODE", "K00003"), "partner K00003 not found");
    cus->btnAdd->click();
    cus->btnMod->click();

    main.runMenuEntry(QStringLiteral("mmEmp"));
    auto* emp = qobject_cast<TfrmZlEmployee*>(main.page(QStringLiteral("mmEmp")));
    if (!check(emp != nullptr, "the employee page did not open")) return;
    QTest::qWait(50);
    save(main, QStringLiteral("employees.png"));
    check(selectRow(emp->DBGrid, "EMPNAME", QStringLiteral("李伟芳")), "employee 李伟芳 not found");
    emp->btnAdd->click();
    emp->btnMod->click();
}

// ----------------------------------------------------------------------------------- warehouses

void warehouses() {
    auto session = openSession(QStringLiteral("仓库窗口账套"));
    if (!session) return;
    for (int i = 1; i <= 36; ++i)
        session->exec(
            "INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKSTATE, CKNOTE, INPUTDATE, LASTDATE, "
            "OPERMAN) VALUES (:n, :a, '王建国', '0571-8888' || :i, :s, :note, '2024-05-01 08:30:00', "
            "'2024-05-02 17:45:10', '系统管理员')",
            {{"n", QStringLiteral("第%1号成品仓库").arg(i)},
             {"a", QStringLiteral("杭州市西湖区文三路%1号").arg(100 + i)},
             {"i", i},
             {"s", i % 5 != 0},
             {"note", i % 3 ? QStringLiteral("常温存放") : QStringLiteral("需要防潮，定期盘点")}});
    Dialogs dialogs;
    TfrmMain main;
    main.resize(1200, 720);
    main.show();
    main.runMenuEntry(QStringLiteral("mmCkInfo"));
    auto* page = qobject_cast<TfrmZlCkInfo*>(main.page(QStringLiteral("mmCkInfo")));
    if (!check(page != nullptr, "the warehouse page did not open")) return;
    QTest::qWait(50);
    save(main, QStringLiteral("warehouses.png"));

    for (int i = 1; i <= 30; ++i)
        session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:n, 1)",
                      {{"n", QStringLiteral("颜色%1号深浅").arg(i)}});
    session->exec("DELETE FROM ZLSPCLASS");
    for (int i = 1; i <= 8; ++i) {
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, 0, :n)",
                      {{"i", i}, {"n", QStringLiteral("一级分类%1").arg(i)}});
        for (int j = 1; j <= 3; ++j)
            session->exec(
                "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)",
                {{"i", 100 + i * 10 + j}, {"p", i}, {"n", QStringLiteral("二级分类%1-%2").arg(i).arg(j)}});
    }
    dialogs.handler = [](TfrmBase& w) {
        if (auto* g = qobject_cast<TfrmGroup*>(&w)) {
            shoot(*g, QStringLiteral("typelist.png"));
        } else if (auto* d = qobject_cast<TfrmClassSelect*>(&w)) {
            d->show();
            d->tvClass->setCurrentItem(nodeNamed(d->tvClass, QStringLiteral("二级分类1-2")));
            QTest::qWait(50);
            save(*d, QStringLiteral("classes.png"));
        } else if (auto* e = qobject_cast<TfrmEditCkInfo*>(&w)) {
            shoot(*e, QStringLiteral("warehouse-dialog.png"));
        }
        w.close();
        return 0;
    };
    TfrmGroup::Pick(nullptr, 1);
    TfrmClassSelect::Pick(nullptr, QStringLiteral("ZlSpClass"));
    if (check(selectRow(page->DBGrid, "CKNAME", QStringLiteral("第3号成品仓库")), "warehouse 3 not found"))
        page->btnMod->click();
}

// ------------------------------------------------------------------------------ bill window

// The base bill window with an inbound-like header and 30 lines, once not audited and once with
// the audited stamp.
class ShotBillForm : public TfrmBaseBillForm {
public:
    ShotBillForm() : TfrmBaseBillForm(BillKind::Inbound, QStringLiteral("frmShotBill")) {
        setWindowTitle(QStringLiteral("新建入库单"));
        lbTitle->setText(QStringLiteral("商品入库单"));
        cbbStock = new TComboBox(this);
        cbbStock->setObjectName(QStringLiteral("cbbStock"));
        headerLayout->addWidget(new QLabel(QStringLiteral("收货仓库"), this), 1, 0);
        headerLayout->addWidget(cbbStock, 1, 1);
        setupWarehouseCombo(cbbStock);
    }
    TComboBox* cbbStock = nullptr;
    void stamp(bool audited) { setAuditedStamp(audited); }

protected:
    QString productWarehouse() const override { return cbbStock->currentText(); }
};

void billWindow() {
    auto session = openSession(QStringLiteral("单据窗口账套"));
    if (!session) return;
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', '王建国', TRUE)");
    session->dm().settings().defaultEmp = QStringLiteral("王建国");
    QVector<pickers::PickedProduct> lines;
    for (int i = 1; i <= 30; ++i) {
        pickers::PickedProduct p;
        p.code = QStringLiteral("SP%1").arg(1000 + i);
        p.name = QStringLiteral("不锈钢保温杯%1号").arg(i);
        p.model = QStringLiteral("500ml");
        p.unit = QStringLiteral("个");
        p.barcode = QStringLiteral("69012345%1").arg(10000 + i);
        p.brand = QStringLiteral("澄岚");
        p.color = i % 2 ? QStringLiteral("银色") : QStringLiteral("深蓝");
        p.inPrice = *Decimal::parse(QString::number(20 + i) + ".5");
        lines << p;
    }
    ShotBillForm w;
    w.openNew();
    w.resize(1024, 768);
    w.show();
    w.FillCkInfo(w.cbbStock);
    w.cbbStock->setCurrentIndex(1);
    w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
    for (int r = 0; r < 30; ++r) {
        w.strGrid->setCell(r, 9, QString::number(r % 7 + 1));
        w.strGrid->setCell(r, 12, QStringLiteral("%1.50").arg((20 + r + 1) * (r % 7 + 1)));
    }
    // Wider price and amount columns, as an operator would keep them in the layout file.
    for (const auto& [column, width] : {std::pair{10, 48}, {11, 65}, {12, 72}, {13, 80}})
        w.strGrid->setLayoutWidth(column, width);
    w.strGrid->selectCell(2, 1);
    QTest::qWait(50);
    save(w, QStringLiteral("bill.png"));
    w.stamp(true);
    QTest::qWait(20);
    save(w, QStringLiteral("bill-audited.png"));
    w.hide();
}

// The inbound bill with 30 lines: new, saved and opened for editing, audited and opened for
// viewing (the audited stamp).
void inboundBill() {
    auto session = openSession(QStringLiteral("入库单账套"));
    if (!session) return;
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', '王建国', TRUE)");
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("王建国");
    s.defaultCK = QStringLiteral("第一成品仓库");
    s.saveAndSh = false;
    s.savedPopPrint = false;
    QVector<pickers::PickedProduct> lines;
    for (int i = 1; i <= 30; ++i) {
        pickers::PickedProduct p;
        p.code = QStringLiteral("SP%1").arg(1000 + i);
        p.name = QStringLiteral("不锈钢保温杯%1号").arg(i);
        p.model = QStringLiteral("500ml");
        p.unit = QStringLiteral("个");
        p.barcode = QStringLiteral("69012345%1").arg(10000 + i);
        p.brand = QStringLiteral("澄岚");
        p.color = i % 2 ? QStringLiteral("银色") : QStringLiteral("深蓝");
        p.inPrice = *Decimal::parse(QString::number(20 + i) + ".5");
        lines << p;
    }
    QString code;
    {
        TfrmCKJHBill w;
        w.openNew();
        w.resize(1024, 768);
        w.show();
        w.setPartner({QStringLiteral("GYS001"), QStringLiteral("宁波澄岚日用品有限公司"),
                      QStringLiteral("宁波市江北区港城路88号"), QStringLiteral("0574-87654321"),
                      QStringLiteral("陈立")});
        w.edtShType->setText(QStringLiteral("采购入库"));
        w.edtMoneyType->setText(QStringLiteral("银行转账"));
        w.edtDBillCode->setText(QStringLiteral("PO-2026-0117"));
        w.edtFPCode->setText(QStringLiteral("FP33021987"));
        w.edtNote->setText(QStringLiteral("一月第二批到货"));
        w.strGrid->selectCell(0, 1);
        w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
        for (int r = 0; r < 30; ++r) {
            w.strGrid->setCell(r, 9, QString::number(r % 7 + 1));
            w.strGrid->setCell(r, 10, r % 4 == 0 ? QStringLiteral("0.9") : QStringLiteral("1"));
        }
        w.edtYhMoney->setText(QStringLiteral("20.00"));
        w.edtYhMoneyChanged();
        w.edtGetedMoney->setText(QStringLiteral("3000.00"));
        // Wider discount, price and amount columns, as an operator would keep them.
        for (const auto& [column, width] : {std::pair{10, 48}, {11, 65}, {12, 80}, {13, 80}})
            w.strGrid->setLayoutWidth(column, width);
        w.strGrid->selectCell(2, 9);
        QTest::qWait(50);
        save(w, QStringLiteral("inbound-new.png"));
        check(w.btnSaveClick() == TfrmBaseBillForm::SaveResult::Saved, "the inbound bill was not saved");
        code = w.edtCode->text();
        w.hide();
    }
    {
        TfrmCKJHBill w;
        if (!check(w.openEdit(code), "the inbound bill did not open for editing")) return;
        w.resize(1024, 768);
        w.show();
        w.strGrid->selectCell(4, 12);
        QTest::qWait(50);
        save(w, QStringLiteral("inbound-edit.png"));
        w.hide();
    }
    bills::BillStore(session->dm()).audit(BillKind::Inbound, code);
    TfrmCKJHBill w;
    if (!check(w.openView(code), "the inbound bill did not open for viewing")) return;
    w.resize(1024, 768);
    w.show();
    QTest::qWait(50);
    save(w, QStringLiteral("inbound-view.png"));
    w.hide();
}

// ------------------------------------------------------------------------ outbound bill

// The outbound bill with 30 lines at 1024x768: typed in (new), opened again (edit), and viewed
// after its audit with the audited stamp.
void outboundBill() {
    auto session = openSession(QStringLiteral("出库单窗口账套"));
    if (!session) return;
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', '王建国', TRUE)");
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("王建国");
    s.defaultCK = QStringLiteral("第一成品仓库");
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iStockTip = false;
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
    QVector<pickers::PickedProduct> lines;
    for (int i = 1; i <= 30; ++i) {
        pickers::PickedProduct p;
        p.code = QStringLiteral("SP%1").arg(1000 + i);
        p.name = QStringLiteral("不锈钢保温杯%1号").arg(i);
        p.model = QStringLiteral("500ml");
        p.unit = QStringLiteral("个");
        p.barcode = QStringLiteral("69012345%1").arg(10000 + i);
        p.brand = QStringLiteral("澄岚");
        p.color = i % 2 ? QStringLiteral("银色") : QStringLiteral("深蓝");
        p.outPrice = *Decimal::parse(QString::number(30 + i) + ".5");
        lines << p;
        session->exec(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES ('第一成品仓库', "
            ":c, :n, 100, :p)",
            {{"c", p.code}, {"n", p.name}, {"p", 20 + i}});
    }
    QString code;
    {
        TfrmSXCHBill w;
        w.openNew();
        w.resize(1024, 768);
        w.show();
        pickers::PickedPartner partner;
        partner.code = QStringLiteral("KH001");
        partner.name = QStringLiteral("杭州明远贸易有限公司");
        partner.addr = QStringLiteral("杭州市西湖区文三路100号");
        partner.phone = QStringLiteral("0571-88886666");
        partner.man = QStringLiteral("李明");
        w.setPartner(partner);
        w.edtShType->setText(QStringLiteral("销售出库"));
        w.edtMoneyType->setText(QStringLiteral("现金"));
        w.edtNote->setText(QStringLiteral("三十种杯子一次发货"));
        w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
        for (int r = 0; r < 30; ++r) {
            w.strGrid->setCell(r, 9, QString::number(r % 7 + 1));
            w.strGrid->setCell(r, 10, r % 3 ? QStringLiteral("1") : QStringLiteral("0.9"));
        }
        w.strGrid->selectCell(2, 9);
        w.edtYhMoney->setText(QStringLiteral("20"));
        w.edtYhMoneyChanged();
        w.edtGetedMoney->setText(w.edtYsMoney->text());
        QTest::qWait(50);
        save(w, QStringLiteral("outbound-new.png"));
        ScriptedPrompter answers;
        answers.pushAnswer(false); // saved as a draft
        check(w.btnSaveClick() == TfrmBaseBillForm::SaveResult::Saved, "outbound bill not saved");
        code = w.edtCode->text();
        w.hide();
    }
    {
        TfrmSXCHBill w;
        if (!check(w.openEdit(code), "outbound bill not opened for editing")) return;
        w.resize(1024, 768);
        w.show();
        w.strGrid->selectCell(4, 8);
        QTest::qWait(50);
        save(w, QStringLiteral("outbound-edit.png"));
        w.hide();
    }
    bills::BillStore(session->dm()).audit(BillKind::Outbound, code);
    {
        TfrmSXCHBill w;
        if (!check(w.openView(code), "outbound bill not opened for viewing")) return;
        w.resize(1024, 768);
        w.show();
        QTest::qWait(50);
        save(w, QStringLiteral("outbound-view.png"));
        w.hide();
    }
}

// ------------------------------------------------------------------------ login, operators

void operators() {
    auto session = openSession(QStringLiteral("登录窗口账套"));
    if (!session) return;
    Tdm& dm = session->dm();
    {
        TfrmLogin login(dm);
        login.show();
        check(QTest::qWaitForWindowExposed(&login), "the login window was not shown");
        save(login, QStringLiteral("login.png"));
    }
    const QString question = recoveryQuestions().at(3);
    OperatorStore store(dm.conn());
    store.add({"E02", "周九", "p", "p", StateInUse, question, "a", "出纳"});
    store.add({"E03", "吴十", "p", "p", StateDisabled, question, "a", "已离职"});
    store.saveRights("E02", {{2, true}, {201, true}, {20101, true}});
    dm.userCode = QStringLiteral("admin");
    dm.userName = QStringLiteral("admin");
    dm.rights.load(dm.conn(), dm.userCode);
    TfrmUserManager page;
    page.resize(980, 560);
    page.show();
    check(QTest::qWaitForWindowExposed(&page), "the operator window was not shown");
    for (int r = 0; r < page.grdUser->rowCount(); ++r)
        if (page.grdUser->item(r, TfrmUserManager::ColCode)->text() == QLatin1String("E02"))
            page.grdUser->setCurrentCell(r, 0);
    save(page, QStringLiteral("usermanager.png"));

    TfrmEditUser edit;
    edit.show();
    check(QTest::qWaitForWindowExposed(&edit), "the operator dialog was not shown");
    save(edit, QStringLiteral("edituser.png"));
}

// -------------------------------------------------------------------- account sets, server

void accountSets() {
    cltest::ProgramFixture folder;
    TfrmSelectDB frm(folder.dir(), sysset::DbTypeLocal);
    if (!check(frm.initialize(), "the account-set window did not open")) return;
    frm.catalogue().create(folder.dir(), QStringLiteral("澄岚商贸总店"),
                           QStringLiteral("总店日常进销存账套"));
    frm.catalogue().create(folder.dir(), QStringLiteral("分店2024"), QStringLiteral("二号分店，2024年启用"));
    frm.LoadMultiDB();
    frm.show();
    check(QTest::qWaitForWindowExposed(&frm), "the account-set window was not shown");
    save(frm, QStringLiteral("selectdb.png"));

    TfrmAddDB add(frm.catalogue(), folder.dir());
    add.edtName->setText(QStringLiteral("新门店"));
    add.edtNote->setPlainText(QStringLiteral("三号门店"));
    add.show();
    check(QTest::qWaitForWindowExposed(&add), "the new-account-set window was not shown");
    save(add, QStringLiteral("adddb.png"));
}

void configWindows() {
    QTemporaryDir home;
    const ProgramDir dir(home.path());
    TfrmNetConfig frm(dir);
    frm.show();
    check(QTest::qWaitForWindowExposed(&frm), "the server window was not shown");
    save(frm, QStringLiteral("netconfig_compact.png"));
    frm.btnMore->click();
    QTest::qWait(20);
    save(frm, QStringLiteral("netconfig_full.png"));
    TfrmYunConfig yun(dir);
    yun.edtKey->setPlainText(QStringLiteral("YSBiIGMgMTI3LjAuMC4xIHB3"));
    yun.show();
    check(QTest::qWaitForWindowExposed(&yun), "the cloud window was not shown");
    save(yun, QStringLiteral("yunconfig.png"));
}

// ------------------------------------------------------------------------------------ pickers

void pickerWindows() {
    auto session = openSession(QStringLiteral("选择窗口账套"));
    if (!session) return;
    SysSettings& s = session->dm().settings();
    s.priceSet = QStringLiteral("0.00");
    s.countSet = QStringLiteral("0.00");
    for (const char* t : {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    const char* const classes[] = {"五金工具", "电工电料", "水暖管件", "办公用品"};
    for (int i = 0; i < 4; ++i) {
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, 0, :n)",
                      {{"i", i + 1}, {"n", QString::fromUtf8(classes[i])}});
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)",
                      {{"i", 10 + i}, {"p", i + 1}, {"n", QString::fromUtf8(classes[i]) + "-常用"}});
    }
    session->exec("INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '客户')");
    session->exec("INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '零售客户')");
    session->exec("INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '供应商')");
    session->exec("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '销售部')");
    session->exec("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (2, 0, '仓储部')");
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔", "插座"};
    for (int i = 1; i <= 40; ++i) {
        const QString name = QString::fromUtf8(names[i % 7]) + QString::number(i % 5 + 1) + "号";
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, "
                      "SPINPRICE, SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, SPSTATE, IMCODE) VALUES (:c, :n, "
                      "'世达', '黑色', :kg, :sn, :k, '把', :inp, :outp, '常用', '2024-05-01 08:30:00', "
                      "'2024-05-02 17:45:10', TRUE, :im)",
                      {{"c", QStringLiteral("S%1").arg(i, 5, 10, QChar('0'))},
                       {"n", name},
                       {"kg", QStringLiteral("%1mm").arg(6 + i % 12)},
                       {"sn", QStringLiteral("6901234%1").arg(i % 20, 5, 10, QChar('0'))},
                       {"k", 1 + i % 4},
                       {"inp", QVariant::fromValue(*Decimal::parse(QString::number(3 + i % 40) + ".5"))},
                       {"outp", QVariant::fromValue(*Decimal::parse(QString::number(5 + i % 50) + ".8"))},
                       {"im", imCodeOf(name)}});
    }
    session->exec(
        "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('一号仓', 'S00001', 36, 4.5)");
    const char* const partners[] = {"鸿运五金商行", "东方建材有限公司", "利民日杂店", "顺达电器批发部"};
    for (int i = 0; i < 4; ++i)
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CLASSID, CUSMAN, CUSADDR, CUSPHONE, CUSSTATE, "
                      "INPUTDATE) VALUES (:c, :n, :k, '王经理', '解放路18号', '0571-88886666', TRUE, "
                      "'2024-05-01 08:30:00')",
                      {{"c", QStringLiteral("K%1").arg(i + 1, 5, 10, QChar('0'))},
                       {"n", QString::fromUtf8(partners[i])},
                       {"k", 1 + i % 3}});
    const char* const employees[] = {"张三", "李四", "王五", "赵六"};
    for (int i = 0; i < 4; ++i)
        session->exec(
            "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPPHONE, CLASSID, EMPSTATE, IMCODE) "
            "VALUES (:c, :n, '男', '13800000000', :k, TRUE, :im)",
            {{"c", QStringLiteral("E%1").arg(i + 1, 5, 10, QChar('0'))},
             {"n", QString::fromUtf8(employees[i])},
             {"k", 1 + i % 2},
             {"im", imCodeOf(QString::fromUtf8(employees[i]))}});
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    for (int b = 1; b <= 5; ++b) {
        const QString code = QStringLiteral("RK.%1-0000%2").arg(first.toString("yyyyMMdd")).arg(b);
        session->exec(
            "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSCODE, CUSNAME, BILLMAN, "
            "BILLMONEY, BILLQTY, CKNAME) VALUES (:c, :d, 'RK', TRUE, 'K00001', '鸿运五金商行', '张三', "
            "125.5, 12, '一号仓')",
            {{"c", code}, {"d", first.addDays(b)}});
        for (int l = 1; l <= 4; ++l)
            session->exec(
                "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPQTY, SPPRICE, JK, "
                "JKPRICE, SPMONEY) VALUES (:c, :sh, :sp, '活动扳手2号', '8mm', '把', 3, :p, 1, :p, 3 * :p)",
                {{"c", code},
                 {"sh", l},
                 {"sp", QStringLiteral("S%1").arg(l, 5, 10, QChar('0'))},
                 {"p", QVariant::fromValue(*Decimal::parse(QString::number(10 + b + l) + ".25"))}});
    }

    Dialogs dialogs;
    auto picture = [](const QString& name) {
        return [name](TfrmBase& w) {
            w.resize(1024, 768);
            shoot(w, name);
            return 0;
        };
    };
    ensureApplicationPages(); // the dialogs behind "新增"
    dialogs.handler = [&](TfrmBase& w) {
        if (auto* d = qobject_cast<TfrmEditSp*>(&w)) {
            shoot(*d, QStringLiteral("picker_products_add.png"));
            return 0;
        }
        auto& sp = static_cast<TfrmSelectSp&>(w);
        sp.resize(1024, 768);
        sp.show();
        sp.DBGrid->dataModel()->setChecked(1, true);
        sp.DBGrid->dataModel()->setChecked(3, true);
        sp.DBGrid->selectRow(0);
        sp.showStock(0);
        QTest::qWait(50);
        save(sp, QStringLiteral("picker_products.png"));
        sp.btnAdd->click();
        return 0;
    };
    TfrmSelectSp::pick(nullptr, QStringLiteral("CK"), QStringLiteral("一号仓"));
    dialogs.handler = picture(QStringLiteral("picker_products_scan.png"));
    TfrmSelectSp::pickFrom(nullptr, QStringLiteral("RK"), {}, pickers::productsWithBarcode("690123400001"));
    dialogs.handler = picture(QStringLiteral("picker_partners.png"));
    pickers::PickedPartner partner;
    TfrmSelectCustom::pick(nullptr, partner);
    dialogs.handler = picture(QStringLiteral("picker_employees.png"));
    QString code, name;
    TfrmSelectEmp::pick(nullptr, code, name);
    dialogs.handler = [](TfrmBase& w) {
        auto& d = static_cast<TfrmSelectDBill&>(w);
        d.setWindowState(Qt::WindowNoState);
        d.resize(1024, 768);
        d.DBGrid2->dataModel()->setChecked(0, true);
        d.DBGrid2->dataModel()->setChecked(2, true);
        shoot(d, QStringLiteral("picker_sourcebills.png"));
        return 0;
    };
    TfrmSelectDBill::pick(nullptr, QStringLiteral("RK"));
    dialogs.handler = picture(QStringLiteral("picker_prices.png"));
    TfrmQueryPrice::pick(nullptr, QStringLiteral("RK"), QStringLiteral("S00001"), QStringLiteral("K00001"));
}

// The exit dialog, and its label and bar halfway through a cloud download from the real service
// backed by a private Firebird server.
void exitDialog() {
    auto session = openSession(QStringLiteral("退出"));
    if (!session) return;
    Tdm& d = session->dm();
    {
        TfrmClose frm(d);
        shoot(frm, QStringLiteral("close.png"));
    }
    cltest::FbServer server;
    QString why;
    if (!check(server.start(&why), qPrintable(QStringLiteral("Firebird server: ") + why))) return;
    const QString folder = server.dataDir() + QLatin1Char('/');
    // Sample rows make the account set large enough for several chunks.
    for (int i = 0; i < 3000; ++i)
        session->exec(QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('shot', :t)"),
                      {{QStringLiteral("t"), QString::number(i * 7919).repeated(20)}});
    if (!check(QFile::copy(d.programDir().accountSetFile(QStringLiteral("退出")),
                           folder + QStringLiteral("退出.FDB")),
               "cannot copy the account set to the server"))
        return;
    cltest::DirService service(folder);
    service.setFirebird(server);
    if (!check(service.start(&why), qPrintable(why))) return;
    QTemporaryDir autoDir;
    d.settings().dbType = sysset::DbTypeCloud;
    d.settings().autoDir = autoDir.path();
    d.settings().ukey = base64EncodeText(QStringLiteral("a b c 127.0.0.1 x"));
    d.settings().serviceKey = servicekey::toStored(QStringLiteral("TestKey, KeyOfTests"));
    TfrmClose frm(d);
    frm.options.servicePort = service.port();
    bool taken = false;
    frm.onProgressStep = [&] {
        if (taken || frm.pbBackup->value() * 2 < frm.pbBackup->maximum()) return;
        taken = true;
        save(frm, QStringLiteral("close_download.png"));
    };
    frm.show();
    QTest::qWait(50);
    frm.btnBackupExit->click();
    check(taken, "the download ended before its picture was taken");
    d.settings().dbType = sysset::DbTypeLocal;
}

} // namespace

// ------------------------------------------------------------------------------------ import

void importWindows() {
    auto session = openSession(QStringLiteral("导入窗口账套"));
    if (!session) return;
    session->exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金工具')");
    session->exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '批发客户')");
    session->exec("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '销售部')");
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S00003', '已有商品')");
    QTemporaryDir tmp;
    QVector<QVector<QVariant>> products{
        {"商品编码", "商品名称", "条形码", "规格型号", "计量单位", "预设出库价", "备注说明"}};
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "水泥", "劳保手套"};
    for (int i = 1; i <= 40; ++i)
        products.push_back({QStringLiteral("S%1").arg(i, 5, 10, QChar('0')), QString::fromUtf8(names[i % 7]),
                            6901234567000.0 + i, QStringLiteral("%1mm").arg(6 + i % 12), QStringLiteral("把"),
                            i % 9 == 0 ? QVariant(QStringLiteral("12元")) : QVariant(10.5 + i), QString()});
    products[12][0] = QStringLiteral("S00002");
    products[20][1] = QString();
    const QString spFile = tmp.path() + QStringLiteral("/商品资料.xlsx");
    check(fixture::writeXlsx(spFile, {{QStringLiteral("商品"), fixture::gridXml(products)}}), "import sheet");
    {
        TfrmExcelToSp d;
        d.resize(1024, 768);
        d.openWorkbook(spFile);
        d.setClassText(QStringLiteral("1)五金工具"));
        shoot(d, QStringLiteral("import_products.png"));
        const sheet::Sheet& sh = d.sheet();
        const import::Plan plan =
            import::check(session->dm(), import::Target::Products, sh, d.mapping(), d.choices());
        TfrmImportErrors e(plan.errorReport(), &d);
        e.resize(760, 420);
        shoot(e, QStringLiteral("import_errors.png"));
    }
    const QString cusFile = tmp.path() + QStringLiteral("/往来单位.xls");
    QVector<QVector<QVariant>> partners{{"编码", "名称", "联系人", "联系电话", "联系地址", "开户账号"}};
    for (int i = 1; i <= 25; ++i)
        partners.push_back({QStringLiteral("K%1").arg(i, 4, 10, QChar('0')),
                            QStringLiteral("华东五金%1号店").arg(i), QStringLiteral("李先生"),
                            13800000000.0 + i, QStringLiteral("杭州市文一路%1号").arg(i),
                            QStringLiteral("62220202001122%1").arg(i, 3, 10, QChar('0'))});
    check(fixture::writeXls(cusFile, {{QStringLiteral("往来单位"), partners}}), "import xls");
    {
        TfrmExcelToCustom d;
        d.resize(1024, 768);
        d.openWorkbook(cusFile);
        d.setClassText(QStringLiteral("1)批发客户"));
        shoot(d, QStringLiteral("import_partners.png"));
    }
    const QString empFile = tmp.path() + QStringLiteral("/职员.xlsx");
    QVector<QVector<QVariant>> employees{{"工号", "姓名", "联系电话", "入职日期", "备注说明"}};
    const char* const people[] = {"王五", "赵六", "钱七", "孙八", "周九"};
    for (int i = 1; i <= 12; ++i)
        employees.push_back({QStringLiteral("E%1").arg(i, 3, 10, QChar('0')),
                             QString::fromUtf8(people[i % 5]), 13900000000.0 + i,
                             QDate(2020, 3, 1).addDays(i * 40), QString()});
    check(fixture::writeXlsx(empFile, {{QStringLiteral("职员"), fixture::gridXml(employees)}}), "import emp");
    {
        TfrmExcelToEmp d;
        d.resize(1024, 768);
        d.openWorkbook(empFile);
        d.setClassText(QStringLiteral("1)销售部"));
        shoot(d, QStringLiteral("import_employees.png"));
    }
}

// ------------------------------------------------------------------------------ administration

// Pictures are taken on a 1024x768 screen area: the window centred on a plain background.
void onScreen(QWidget& w, const QString& name) {
    QWidget screen;
    screen.setFixedSize(1024, 768);
    screen.setStyleSheet(QStringLiteral("background:#3A6EA5;"));
    w.setParent(&screen, Qt::Widget);
    w.setStyleSheet(QStringLiteral("background:palette(window);"));
    w.move((1024 - w.width()) / 2, (768 - w.height()) / 2);
    screen.show();
    w.show();
    QTest::qWait(50);
    save(screen, name);
    w.setParent(nullptr);
}

void adminWindows() {
    auto session = openSession(QStringLiteral("系统管理账套"));
    if (!session) return;
    session->exec("DELETE FROM ZLCOMPANY");
    session->exec("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYMAN, COMPANYPHONE, COMPANYFAX, "
                  "COMPANYEMAIL, COMPANYYB, COMPANYURL, COMPANYNOTE) VALUES ('澄岚商贸有限公司', "
                  "'杭州市西湖区文三路100号', '王经理', '0571-88886666', '0571-88886667', "
                  "'sales@example.com', '310000', 'www.example.com', '五金建材批发零售')");
    {
        TfrmSysSet frm;
        const char* const names[] = {"sysset_company.png", "sysset_decimals.png", "sysset_options.png"};
        for (int tab = 0; tab < 3; ++tab) {
            frm.MainPage->setCurrentIndex(tab);
            onScreen(frm, QLatin1String(names[tab]));
        }
    }
    {
        TfrmInitSys frm;
        frm.rbBusiness->click();
        onScreen(frm, QStringLiteral("initsys_compact.png"));
        frm.setAdvanced(true);
        onScreen(frm, QStringLiteral("initsys_full.png"));
    }
    {
        TfrmSQL frm;
        frm.resize(900, 620);
        frm.rbQuery->setChecked(true);
        frm.mmSQL->setPlainText(
            QStringLiteral("-- 商品类型\nSELECT ID, TYPENAME, \"TYPE\"\nFROM ZLTYPE\nORDER BY ID"));
        frm.btnExecClick();
        onScreen(frm, QStringLiteral("sqlconsole.png"));
    }
}

// A register page at 1024x768 on its second bill, the bill's lines below. Pages open maximised
// (on the offscreen platform that is the whole 800x800 screen), so the state is cleared first.
void shootRegister(TfrmBillRegister& r, const QString& name) {
    r.setWindowState(Qt::WindowNoState);
    r.resize(1024, 768);
    r.show();
    r.DBGridMain->selectRow(1);
    r.LoadLines();
    QTest::qWait(50);
    save(r, name);
    r.hide();
}

// Both bill registers at 1024x768 on a month of bills (every third one unaudited, drawn red),
// the lines of the current bill below the list.
void billRegisters() {
    auto session = openSession(QStringLiteral("单据管理账套"));
    if (!session) return;
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    const char* const partners[] = {"鸿运五金商行", "东方建材有限公司", "利民日杂店", "顺达电器批发部"};
    const char* const products[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔"};
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    bills::BillStore store(session->dm());
    for (BillKind kind : {BillKind::Outbound, BillKind::Inbound}) {
        for (int b = 0; b < 18; ++b) {
            bills::Bill bill;
            bill.kind = kind;
            const Decimal ys = *Decimal::parse(QString::number(120 + 37 * b) + ".50");
            bill.header = {{"DDATE", first.addDays(b % 27)},
                           {"BILLMAN", QStringLiteral("王建国")},
                           {"CUSCODE", QStringLiteral("K%1").arg(b % 4 + 1, 5, 10, QChar('0'))},
                           {"CUSNAME", QString::fromUtf8(partners[b % 4])},
                           {"CUSMAN", QStringLiteral("李经理")},
                           {"CUSPHONE", QStringLiteral("0571-8888%1").arg(b, 4, 10, QChar('0'))},
                           {"CKNAME", QStringLiteral("第一成品仓库")},
                           {"SHTYPE", kind == BillKind::Inbound ? QStringLiteral("采购入库")
                                                                : QStringLiteral("销售出库")},
                           {"MONEYTYPE", QStringLiteral("现金")},
                           {"BILLMONEY", QVariant::fromValue(ys)},
                           {"BILLQTY", 12},
                           {"YSMONEY", QVariant::fromValue(ys)},
                           {"GETEDMONEY", QVariant::fromValue(b % 2 ? ys : Decimal())},
                           {"BILLNOTE", QStringLiteral("月度备货")}};
            for (int l = 1; l <= 6; ++l) {
                bills::BillLine line;
                line.sh = l;
                line.spCode = QStringLiteral("S%1").arg(l, 5, 10, QChar('0'));
                line.spName = QString::fromUtf8(products[l - 1]);
                line.spKg = QStringLiteral("%1mm").arg(6 + l);
                line.spDw = QStringLiteral("把");
                line.spSn = QStringLiteral("69012340%1").arg(l, 4, 10, QChar('0'));
                line.spQty = *Decimal::parse(QString::number(l + 1));
                line.spPrice = line.jkPrice = *Decimal::parse(QString::number(10 + l) + ".25");
                line.jk = *Decimal::parse("1");
                line.spMoney = line.spQty * line.spPrice;
                bill.lines << line;
            }
            const QString code = store.saveNew(bill);
            if (b % 3 != 0) store.audit(kind, code);
        }
    }
    {
        TfrmSXCH r;
        shootRegister(r, QStringLiteral("register-outbound.png"));
    }
    {
        TfrmCKJH r;
        shootRegister(r, QStringLiteral("register-inbound.png"));
    }
}

// ------------------------------------------------------------------ transfer and stock-take

// Thirty products with stock in the first warehouse, for the transfer and stock-take bills.
QVector<pickers::PickedProduct> stockedProducts(cltest::Session& session) {
    QVector<pickers::PickedProduct> lines;
    for (int i = 1; i <= 30; ++i) {
        pickers::PickedProduct p;
        p.code = QStringLiteral("SP%1").arg(1000 + i);
        p.name = QStringLiteral("不锈钢保温杯%1号").arg(i);
        p.model = QStringLiteral("500ml");
        p.unit = QStringLiteral("个");
        p.barcode = QStringLiteral("69012345%1").arg(10000 + i);
        p.brand = QStringLiteral("澄岚");
        p.color = i % 2 ? QStringLiteral("银色") : QStringLiteral("深蓝");
        p.inPrice = *Decimal::parse(QString::number(20 + i) + ".5");
        session.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPINPRICE, "
                     "SPSTATE) VALUES (:c, :n, :k, :d, :s, :b, :col, :p, TRUE)",
                     {{"c", p.code},
                      {"n", p.name},
                      {"k", p.model},
                      {"d", p.unit},
                      {"s", p.barcode},
                      {"b", p.brand},
                      {"col", p.color},
                      {"p", QVariant::fromValue(*p.inPrice)}});
        session.exec(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('第一成品仓库', :c, :q, :p)",
            {{"c", p.code}, {"q", 40 + i}, {"p", QVariant::fromValue(*p.inPrice)}});
        lines << p;
    }
    return lines;
}

std::unique_ptr<cltest::Session> stockSession(const QString& name) {
    auto session = openSession(name);
    if (!session) return nullptr;
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('城西门店仓', TRUE)");
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', '王建国', TRUE)");
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("王建国");
    s.defaultCK = QStringLiteral("第一成品仓库");
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iInPriceInCos = true;
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
    return session;
}

// The transfer bill with 30 lines at 1024x768.
void transferBill() {
    auto session = stockSession(QStringLiteral("调货单窗口账套"));
    if (!session) return;
    const QVector<pickers::PickedProduct> lines = stockedProducts(*session);
    TfrmCKDBBill w;
    w.openNew();
    w.resize(1024, 768);
    w.show();
    w.cbbOutStock->setCurrentIndex(w.cbbOutStock->findText(QStringLiteral("第一成品仓库")));
    w.cbbInStock->setCurrentIndex(w.cbbInStock->findText(QStringLiteral("城西门店仓")));
    w.edtNote->setText(QStringLiteral("门店周补货"));
    w.strGrid->selectCell(0, 1);
    w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
    for (int r = 0; r < 30; ++r)
        w.strGrid->setCell(r, 9, QString::number(r % 6 + 2));
    w.strGrid->selectCell(2, 9);
    QTest::qWait(50);
    save(w, QStringLiteral("transfer-new.png"));
    w.hide();
}

// The stock-take bill with 30 lines at 1024x768, and the terminal import window with a file.
void stockTakeBill() {
    auto session = stockSession(QStringLiteral("盘点单窗口账套"));
    if (!session) return;
    const QVector<pickers::PickedProduct> lines = stockedProducts(*session);
    TfrmKCPDBill w;
    w.openNew();
    w.resize(1024, 768);
    w.show();
    w.edtNote->setText(QStringLiteral("一月月末盘点"));
    w.strGrid->selectCell(0, 1);
    w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
    for (int r = 0; r < 30; ++r)
        w.strGrid->setCell(r, 9, QString::number(40 + r + 1 + (r % 5 == 0 ? -2 : r % 7 == 0 ? 1 : 0)));
    w.strGrid->selectCell(3, 9);
    QTest::qWait(50);
    save(w, QStringLiteral("stocktake-new.png"));

    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/盘点机.txt");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        for (const pickers::PickedProduct& p : lines)
            f.write((p.barcode + QLatin1Char(',') + QString::number(p.code.right(2).toInt() + 39) + "\r\n")
                        .toUtf8());
    }
    TfrmExportInPD d(&w);
    d.ComboBox1->setCurrentIndex(0);
    d.loadFile(file);
    shoot(d, QStringLiteral("stocktake-import.png"));
    d.hide();
    w.hide();
}

// The transfer and stock-take registers at 1024x768 on a month of bills between three warehouses
// (every third one unaudited, drawn red), the lines of the current bill below the list.
void transferAndStockTakeRegisters() {
    auto session = openSession(QStringLiteral("调货盘点管理账套"));
    if (!session) return;
    const char* const warehouses[] = {"第一成品仓库", "城西门店仓", "城东门店仓"};
    for (const char* w : warehouses)
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)",
                      {{"n", QString::fromUtf8(w)}});
    const char* const products[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔"};
    const char* const notes[] = {"门店周补货", "换季调拨", "月末盘点", "抽盘"};
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Stock in every warehouse, so that the audits have something to move.
    for (const char* w : warehouses)
        for (int l = 1; l <= 6; ++l)
            session->exec(
                "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, :c, :n, "
                "200, :p)",
                {{"w", QString::fromUtf8(w)},
                 {"c", QStringLiteral("S%1").arg(l, 5, 10, QChar('0'))},
                 {"n", QString::fromUtf8(products[l - 1])},
                 {"p", 10 + l}});
    bills::BillStore store(session->dm());
    for (BillKind kind : {BillKind::Transfer, BillKind::StockTake}) {
        for (int b = 0; b < 18; ++b) {
            bills::Bill bill;
            bill.kind = kind;
            bill.header = {
                {"DDATE", first.addDays(b % 27)},
                {"BILLMAN", QStringLiteral("王建国")},
                {"MYBILLCODE", QStringLiteral("ZD-%1").arg(b + 1, 3, 10, QChar('0'))},
                {"BILLNOTE", QString::fromUtf8(notes[(kind == BillKind::Transfer ? 0 : 2) + b % 2])}};
            if (kind == BillKind::Transfer) {
                bill.header.insert("OUTCK", QString::fromUtf8(warehouses[b % 3]));
                bill.header.insert("INCK", QString::fromUtf8(warehouses[(b + 1) % 3]));
            } else {
                bill.header.insert("CKNAME", QString::fromUtf8(warehouses[b % 3]));
            }
            Decimal qty, money;
            for (int l = 1; l <= 6; ++l) {
                bills::BillLine line;
                line.sh = l;
                line.spCode = QStringLiteral("S%1").arg(l, 5, 10, QChar('0'));
                line.spName = QString::fromUtf8(products[l - 1]);
                line.spKg = QStringLiteral("%1mm").arg(6 + l);
                line.spDw = QStringLiteral("把");
                line.spSn = QStringLiteral("69012340%1").arg(l, 4, 10, QChar('0'));
                if (kind == BillKind::Transfer) {
                    line.spQty = *Decimal::parse(QString::number(l + 1));
                    line.spPrice = *Decimal::parse(QString::number(10 + l) + ".25");
                    line.spMoney = line.spQty * line.spPrice;
                    qty = qty + line.spQty;
                    money = money + line.spMoney;
                } else {
                    const Decimal book = *Decimal::parse("200");
                    const Decimal counted = *Decimal::parse(QString::number(200 + (l + b) % 5 - 2));
                    line.spQty = counted - book;
                    line.extra = {{"SPSYSQTY", QVariant::fromValue(book)},
                                  {"SPPDQTY", QVariant::fromValue(counted)}};
                }
                bill.lines << line;
            }
            if (kind == BillKind::Transfer) {
                bill.header.insert("BILLQTY", QVariant::fromValue(qty));
                bill.header.insert("BILLMONEY", QVariant::fromValue(money));
            }
            const QString code = store.saveNew(bill);
            if (b % 3 != 0) store.audit(kind, code);
        }
    }
    {
        TfrmCKDB r;
        shootRegister(r, QStringLiteral("register-transfer.png"));
    }
    {
        TfrmKCPD r;
        shootRegister(r, QStringLiteral("register-stocktake.png"));
    }
}

// The stock view at 1024x768 on a few hundred stock rows (the three coloured columns, the footer
// sums, rows below a typed quantity in red, products not in use in grey), the alert summary, and
// the warning list of the rows outside their limits.
void stockView() {
    auto session = openSession(QStringLiteral("库存查看账套"));
    if (!session) return;
    const char* const warehouses[] = {"第一成品仓库", "城西门店仓", "城东门店仓", "配件仓"};
    for (const char* w : warehouses)
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:w, TRUE)",
                      {{"w", QString::fromUtf8(w)}});
    const char* const classes[] = {"五金工具", "电工电料", "管材管件", "办公用品"};
    for (int c = 0; c < 4; ++c)
        session->exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (:id, :n, 0)",
                      {{"id", c + 1}, {"n", QString::fromUtf8(classes[c])}});
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔",
                                 "羊角锤",   "电工胶布",   "插座", "弯头",     "订书机",  "卷尺"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "卷", "个", "个", "台", "把"};
    for (int p = 1; p <= 90; ++p) {
        const int k = (p - 1) % 12;
        const QString code = QStringLiteral("S%1").arg(p, 5, 10, QChar('0'));
        const QString name =
            QString::fromUtf8(names[k]) + QString::number((p - 1) / 12 + 1) + QStringLiteral("型");
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, IMCODE, SPKG, SPDW, SPSN, CLASSID, SPINPRICE, "
                      "SPSTATE, SPLOW, SPHI, SPPINPAI, SPCOLOR, SPNOTE) VALUES (:c, :n, :im, :kg, :dw, :sn, "
                      ":cls, :pr, :st, :lo, :hi, '澄岚', :col, :note)",
                      {{"c", code},
                       {"n", name},
                       {"im", imCodeOf(name)},
                       {"kg", QStringLiteral("%1mm").arg(6 + p % 20)},
                       {"dw", QString::fromUtf8(units[k])},
                       {"sn", QStringLiteral("69012340%1").arg(p, 4, 10, QChar('0'))},
                       {"cls", k / 3 + 1},
                       {"pr", QVariant::fromValue(*Decimal::parse(QString::number(5 + p % 17) + ".50"))},
                       {"st", p % 13 != 0},
                       {"lo", p % 4 == 0 ? 20 : 0},
                       {"hi", p % 5 == 0 ? 60 : 0},
                       {"col", p % 2 ? QStringLiteral("黑色") : QStringLiteral("银色")},
                       {"note", p % 7 == 0 ? QStringLiteral("季节性备货") : QString()}});
        for (int w = 0; w < 4; ++w) {
            if ((p + w) % 9 == 0) continue; // not every product is kept everywhere
            const int qty = (p * 7 + w * 13) % 90 - (p % 17 == 0 ? 100 : 0);
            session->exec(
                "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                "SPQTY, SPPRICE) VALUES (:w, :c, :n, :kg, :dw, :sn, '澄岚', :col, :q, :pr)",
                {{"w", QString::fromUtf8(warehouses[w])},
                 {"c", code},
                 {"n", name},
                 {"kg", QStringLiteral("%1mm").arg(6 + p % 20)},
                 {"dw", QString::fromUtf8(units[k])},
                 {"sn", QStringLiteral("69012340%1").arg(p, 4, 10, QChar('0'))},
                 {"col", p % 2 ? QStringLiteral("黑色") : QStringLiteral("银色")},
                 {"q", qty},
                 {"pr", QVariant::fromValue(
                            *Decimal::parse(QString::number(4 + p % 17) + ".2" + QString::number(w)))}});
        }
    }
    TfrmViewStock page;
    page.show();
    page.showNormal();
    page.setFixedSize(1024, 768);
    page.edtQty->setText(QStringLiteral("10"));
    page.DBGrid->selectRow(2);
    QTest::qWait(50);
    save(page, QStringLiteral("stock-view.png"));
    // The quantity, cost and value columns with their colours and the footer sums, on the right.
    page.DBGrid->horizontalScrollBar()->setValue(page.DBGrid->horizontalScrollBar()->maximum());
    QTest::qWait(50);
    save(page, QStringLiteral("stock-view-right.png"));
    page.N12Click();
    page.pnlTip->move(page.width() - page.pnlTip->width() - 40, 120);
    QTest::qWait(50);
    save(page, QStringLiteral("stock-view-alerts.png"));
    page.hide();

    check(session->dm().IfShowStockWarning(), "the stock warning check found nothing");
    TfrmShowStockWarning list;
    list.show();
    list.setFixedSize(1024, 768);
    shoot(list, QStringLiteral("stock-warnings.png"));
    list.hide();
}

// ------------------------------------------------------------------------------ report designer

// The designer on the default outbound template with a stored bill as sample data: the design
// surface with an object chosen, the live preview and the page setup.
void reportDesigner() {
    auto session = openSession(QStringLiteral("报表设计账套"));
    if (!session) return;
    CompanyInfo company;
    company.name = QStringLiteral("澄岚示范商贸公司");
    company.addr = QStringLiteral("上海市长宁路1号");
    company.phone = QStringLiteral("021-12345678");
    session->dm().setCompany(company);
    bills::Bill b;
    b.kind = BillKind::Outbound;
    b.header = {{"DDATE", QDate(2024, 5, 20)},        {"BILLMAN", QStringLiteral("王经理")},
                {"CUSCODE", QStringLiteral("K01")},   {"CUSNAME", QStringLiteral("华东贸易有限公司")},
                {"CKNAME", QStringLiteral("一号仓")}, {"BILLNOTE", QStringLiteral("月底结清")}};
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔"};
    for (int i = 1; i <= 6; ++i) {
        bills::BillLine l;
        l.sh = i;
        l.spCode = QStringLiteral("S%1").arg(i, 5, 10, QChar('0'));
        l.spName = QString::fromUtf8(names[i - 1]);
        l.spKg = QStringLiteral("%1mm").arg(6 + i);
        l.spDw = QStringLiteral("把");
        l.spQty = Decimal::fromInt(i * 2);
        l.spPrice = *Decimal::parse(QStringLiteral("12.50"));
        l.spMoney = l.spQty * l.spPrice;
        b.lines << l;
    }
    const QString code = bills::BillStore(session->dm()).saveNew(b);
    report::ReportData sample;
    if (!check(printing::billReportData(session->dm(), session->dm().company(), BillKind::Outbound, code,
                                        &sample),
               "designer: no sample bill"))
        return;
    report::ReportTemplate tpl = printing::defaultBillTemplate(BillKind::Outbound);
    cl::ScopedDialogRunner runner([](QDialog& d) {
        if (auto* p = qobject_cast<printing::TfrmPageSetup*>(&d)) {
            shoot(*p, QStringLiteral("report-designer-page-setup.png"));
            return int(QDialog::Rejected);
        }
        auto* w = qobject_cast<printing::TfrmReportDesigner*>(&d);
        if (!w) return int(QDialog::Rejected);
        w->setFixedSize(1024, 768);
        w->show();
        QTest::qWait(50);
        // The partner's line chosen, as after a click on it.
        const int header = w->document().bandIndex(report::BandType::PageHeader);
        for (int i = 0; i < w->document().band(header).objects.size(); ++i)
            if (w->document().band(header).objects[i].name == QStringLiteral("partner"))
                w->canvas->select({printing::ObjectRef{header, i}});
        w->canvas->setFocus();
        QTest::qWait(50);
        save(*w, QStringLiteral("report-designer.png"));
        // At 100 %, a column of the lines table chosen together with its heading.
        w->cbZoom->setCurrentIndex(w->cbZoom->findText(QStringLiteral("100%")));
        const int heads = w->document().bandIndex(report::BandType::DetailHeader);
        const int rows = w->document().bandIndex(report::BandType::DetailData);
        w->canvas->select({printing::ObjectRef{rows, 2}, printing::ObjectRef{heads, 2}});
        QTest::qWait(50);
        save(*w, QStringLiteral("report-designer-100.png"));
        w->tabs->setCurrentIndex(1);
        w->refreshPreview();
        QTest::qWait(50);
        save(*w, QStringLiteral("report-designer-preview.png"));
        w->tabs->setCurrentIndex(0);
        w->actPageSetup->trigger();
        w->hide();
        return int(QDialog::Rejected);
    });
    DesignReport(nullptr, tpl, sample);
}

// The movement reports and one bill line report over a month of bills of all four kinds.
void inOutReports() {
    auto session = openSession(QStringLiteral("出入明细账套"));
    if (!session) return;
    const char* const warehouses[] = {"第一成品仓库", "城西门店仓", "配件仓"};
    for (const char* w : warehouses)
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:w, TRUE)",
                      {{"w", QString::fromUtf8(w)}});
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔",
                                 "羊角锤",   "电工胶布",   "插座", "弯头",     "订书机",  "卷尺"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "卷", "个", "个", "台", "把"};
    const char* const partners[] = {"城南五金商行", "恒通建材有限公司", "东方电器批发部", "新华办公用品店"};
    const char* const handlers[] = {"张明", "李华", "王芳"};
    for (int p = 0; p < 12; ++p)
        session->exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, CLASSID, SPSTATE) "
            "VALUES (:c, :n, :kg, :dw, :sn, '澄岚', :col, 1, TRUE)",
            {{"c", QStringLiteral("S%1").arg(p + 1, 5, 10, QChar('0'))},
             {"n", QString::fromUtf8(names[p])},
             {"kg", QStringLiteral("%1mm").arg(6 + p * 2)},
             {"dw", QString::fromUtf8(units[p])},
             {"sn", QStringLiteral("69012340%1").arg(p + 1, 4, 10, QChar('0'))},
             {"col", p % 2 ? QStringLiteral("黑色") : QStringLiteral("银色")}});
    auto line = [&](int sh, int p, int qty, int price) {
        bills::BillLine l;
        l.sh = sh;
        l.spCode = QStringLiteral("S%1").arg(p + 1, 5, 10, QChar('0'));
        l.spName = QString::fromUtf8(names[p]);
        l.spKg = QStringLiteral("%1mm").arg(6 + p * 2);
        l.spDw = QString::fromUtf8(units[p]);
        l.spSn = QStringLiteral("69012340%1").arg(p + 1, 4, 10, QChar('0'));
        l.spPinPai = QStringLiteral("澄岚");
        l.spColor = p % 2 ? QStringLiteral("黑色") : QStringLiteral("银色");
        l.spQty = Decimal::fromInt(qty);
        l.spPrice = Decimal::fromInt(price);
        l.jk = Decimal::fromInt(1);
        l.jkPrice = Decimal::fromInt(price);
        l.spMoney = Decimal::fromInt(qty * price);
        return l;
    };
    bills::BillStore store(session->dm());
    const QDate today(2024, 3, 28);
    auto saveBill = [&](BillKind kind, int day, QVariantMap header, QVector<bills::BillLine> lines,
                        bool audit) {
        bills::Bill b;
        b.kind = kind;
        header.insert("DDATE", QDate(2024, 3, day));
        b.header = header;
        b.lines = lines;
        const QString code = store.saveNew(b);
        if (audit) store.audit(kind, code);
    };
    for (int i = 0; i < 24; ++i) {
        const bool in = i % 3 != 2;
        QVariantMap h{{"CKNAME", QString::fromUtf8(warehouses[i % 2])},
                      {"CUSCODE", QStringLiteral("K%1").arg(i % 4 + 1)},
                      {"CUSNAME", QString::fromUtf8(partners[i % 4])},
                      {"BILLMAN", QString::fromUtf8(handlers[i % 3])},
                      {"MONEYTYPE", QStringLiteral("现金")},
                      {"SHTYPE", in ? QStringLiteral("采购入库") : QStringLiteral("销售出库")}};
        QVector<bills::BillLine> lines;
        for (int k = 0; k < 3; ++k)
            lines << line(k + 1, (i * 5 + k * 3) % 12, in ? 20 + (i * 7 + k) % 30 : 3 + (i + k) % 9,
                          5 + (i + k * 4) % 20);
        saveBill(in ? BillKind::Inbound : BillKind::Outbound, 1 + i, h, lines, i % 7 != 6);
    }
    for (int i = 0; i < 4; ++i)
        saveBill(BillKind::Transfer, 6 + i * 5,
                 {{"OUTCK", QString::fromUtf8(warehouses[0])},
                  {"INCK", QString::fromUtf8(warehouses[1 + i % 2])},
                  {"BILLMAN", QString::fromUtf8(handlers[i % 3])}},
                 {line(1, i * 2, 4 + i, 6), line(2, i * 2 + 1, 2 + i, 9)}, true);
    for (int i = 0; i < 2; ++i) {
        bills::BillLine l = line(1, i * 5, i ? 2 : -1, 0);
        l.spMoney = Decimal();
        saveBill(BillKind::StockTake, 20 + i,
                 {{"CKNAME", QString::fromUtf8(warehouses[i])}, {"BILLMAN", QString::fromUtf8(handlers[0])}},
                 {l}, true);
    }

    // Each page at 1024x768 with its footer sums in view: scrolled so that `field` is centred.
    auto shot = [](TfrmBaseQueryLeftManager& page, const QString& name, const char* field) {
        page.show();
        page.showNormal();
        page.setFixedSize(1024, 768);
        page.DBGrid->selectRow(1);
        DataGridModel* m = page.DBGrid->dataModel();
        page.DBGrid->scrollTo(m->index(1, m->columnOf(QLatin1String(field))),
                              QAbstractItemView::PositionAtCenter);
        QTest::qWait(50);
        save(page, name);
        page.hide();
    };
    {
        TfrmInOutDetail page(nullptr, today);
        page.RadioButton3->click();
        shot(page, QStringLiteral("inout-detail.png"), "SPQTY");
    }
    {
        TfrmInOutDetailByUnit page(nullptr, today);
        shot(page, QStringLiteral("inout-detail-by-unit.png"), "SPPRICE");
    }
    {
        TfrmInOutSum page(nullptr, today);
        shot(page, QStringLiteral("inout-sum.png"), "RKMONEY");
    }
    {
        TfrmSXCHDetail page(nullptr, today);
        page.RadioButton3->click();
        shot(page, QStringLiteral("outbound-line-report.png"), "SPQTY");
    }
}

void reportWindows() {
    auto session = openSession(QStringLiteral("打印账套"));
    if (!session) return;
    CompanyInfo company;
    company.name = QStringLiteral("澄岚示范商贸有限公司");
    company.addr = QStringLiteral("上海市长宁区延安西路1号");
    company.phone = QStringLiteral("021-62345678");
    session->dm().setCompany(company);
    bills::Bill b;
    b.kind = BillKind::Outbound;
    b.header = {{"DDATE", QDate(2024, 6, 3)},
                {"BILLMAN", QStringLiteral("王经理")},
                {"CUSCODE", QStringLiteral("K01")},
                {"CUSNAME", QStringLiteral("华东五金贸易有限公司")},
                {"CUSPHONE", QStringLiteral("021-55550000")},
                {"CUSADDR", QStringLiteral("上海市浦东新区纬三路8号")},
                {"CKNAME", QStringLiteral("第一成品仓库")},
                {"BILLNOTE", QStringLiteral("月底前付清")}};
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "羊角锤"};
    for (int i = 1; i <= 14; ++i) {
        bills::BillLine l;
        l.sh = i;
        l.spCode = QStringLiteral("S%1").arg(i, 5, 10, QChar('0'));
        l.spName = QString::fromUtf8(names[i % 6]) + QString::number(i) + QStringLiteral("型");
        l.spKg = QStringLiteral("%1mm").arg(6 + i);
        l.spDw = QStringLiteral("把");
        l.spQty = Decimal::fromInt(i + 2);
        l.spPrice = *Decimal::parse(QStringLiteral("12.50"));
        l.spMoney = l.spQty * l.spPrice;
        b.lines << l;
    }
    const QString code = bills::BillStore(session->dm()).saveNew(b);
    printing::ReportJob job;
    job.kind = 0;
    job.billCode = code;
    job.title = code;
    printing::billReportData(session->dm(), company, BillKind::Outbound, code, &job.data);
    session->dm().settings().reportsState = true;
    session->dm().settings().printfCloseFrm = true;
    session->exec("INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, \"TYPE\") "
                  "SELECT '出库单（无金额）', FALSE, REPORTOBJ, 2, 0 FROM REPORTS WHERE REPORTNAME='出库单'");
    {
        printing::TfrmBillReport w(job);
        w.show();
        w.setFixedSize(1024, 768);
        QTest::qWait(50);
        save(w, QStringLiteral("report-window.png"));
        printing::TfrmImPortReport import(&w);
        import.edtName->setText(QStringLiteral("出库单（带条码）"));
        import.edtFileName->setText(QStringLiteral("/home/user/格式/出库单带条码.clrpt"));
        shoot(import, QStringLiteral("report-import.png"));
        import.hide();
        report::ReportTemplate t;
        report::Layout layout;
        if (check(w.prepare(&t, &layout), "the outbound template did not lay out")) {
            printing::TfrmReportPreview preview(layout, code);
            preview.setPageSetup(t.page, [](const report::PageSetup&) { return report::Layout(); });
            preview.show();
            preview.setFixedSize(1024, 768);
            preview.cbZoom->setCurrentIndex(1);
            QTest::qWait(50);
            save(preview, QStringLiteral("report-preview.png"));
            printing::TfrmPageSetup setup(t.page);
            shoot(setup, QStringLiteral("report-page-setup.png"));
            setup.hide();
            preview.hide();
        }
        w.hide();
    }

    printing::TfrmPrintBarCode labels;
    QVector<pickers::PickedProduct> products;
    for (int i = 0; i < 5; ++i) {
        pickers::PickedProduct p;
        p.code = QStringLiteral("S%1").arg(i + 1, 5, 10, QChar('0'));
        p.name = QString::fromUtf8(names[i]) + QStringLiteral("1型");
        p.model = QStringLiteral("%1mm").arg(8 + i);
        p.unit = QStringLiteral("把");
        p.brand = QStringLiteral("澄岚");
        p.color = i % 2 ? QStringLiteral("银色") : QStringLiteral("黑色");
        p.barcode = QStringLiteral("69012340%1").arg(i + 1, 4, 10, QChar('0'));
        p.outPrice = *Decimal::parse(QString::number(10 + i * 3) + ".50");
        products << p;
    }
    labels.addProducts(products);
    labels.setCopies(1, 3);
    labels.setCopies(3, 0);
    labels.show();
    labels.setFixedSize(1024, 768);
    QTest::qWait(50);
    save(labels, QStringLiteral("barcode-labels.png"));
    labels.hide();
}

// The line counts per partner, the receivables and the bill profit over a month of outbound and
// inbound bills (some not audited, some without a received amount).
void accountPages() {
    auto session = openSession(QStringLiteral("统计报表账套"));
    if (!session) return;
    const char* const partners[] = {"上海五金贸易有限公司", "杭州电器商行",   "苏州建材经营部",
                                    "南京文具批发部",       "宁波灯具百货店", "无锡日用品商行"};
    for (int k = 0; k < 6; ++k)
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES (:c, :n, TRUE)",
                      {{"c", QStringLiteral("K%1").arg(k + 1, 3, 10, QChar('0'))},
                       {"n", QString::fromUtf8(partners[k])}});
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线",   "开关面板",
                                 "PPR水管",  "签字笔",     "羊角锤", "插座"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "个"};
    for (int p = 0; p < 8; ++p)
        session->exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPSTATE) VALUES "
            "(:c, :n, :kg, :dw, :sn, '澄岚', :col, TRUE)",
            {{"c", QStringLiteral("S%1").arg(p + 1, 5, 10, QChar('0'))},
             {"n", QString::fromUtf8(names[p])},
             {"kg", QStringLiteral("%1mm").arg(8 + p * 2)},
             {"dw", QString::fromUtf8(units[p])},
             {"sn", QStringLiteral("690123400%1").arg(p + 10)},
             {"col", p % 2 ? QStringLiteral("黑色") : QStringLiteral("银色")}});
    const char* const men[] = {"张三", "李四", "王五"};
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    int serial = 0;
    for (int b = 0; b < 24; ++b) {
        const bool out = b % 4 != 3;
        const QString type = out ? QStringLiteral("CK") : QStringLiteral("RK");
        const QDate day = first.addDays((b * 5) % first.daysInMonth());
        const QString code = type + QStringLiteral(".") + day.toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral("-%1").arg(++serial, 5, 10, QChar('0'));
        const int k = (b * 7) % 6;
        Decimal total, qty, cost;
        for (int l = 0; l < 3; ++l) {
            const int p = (b + l * 3) % 8;
            const Decimal q = Decimal::fromVariant(2 + (b + l) % 9);
            const Decimal price = *Decimal::parse(QString::number(6 + p * 3) + ".50");
            const Decimal inPrice = *Decimal::parse(QString::number(4 + p * 2) + ".80");
            session->exec(
                "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                "SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY) SELECT :b, :sh, SPCODE, SPNAME, "
                "SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, :pr, :q, 1, :pr, :m, :ip, :im FROM ZLSPINFO WHERE "
                "SPCODE = :c",
                {{"b", code},
                 {"sh", l + 1},
                 {"c", QStringLiteral("S%1").arg(p + 1, 5, 10, QChar('0'))},
                 {"pr", QVariant::fromValue(price)},
                 {"q", QVariant::fromValue(q)},
                 {"m", QVariant::fromValue(price * q)},
                 {"ip", QVariant::fromValue(inPrice)},
                 {"im", QVariant::fromValue(inPrice * q)}});
            total += price * q;
            qty += q;
        }
        const Decimal discount = b % 5 == 0 ? *Decimal::parse("5") : Decimal();
        const Decimal due = total - discount;
        const QVariant received =
            b % 3 == 0 ? QVariant() : QVariant::fromValue(b % 2 ? due : due / Decimal::fromVariant(2));
        session->exec(
            "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH, CUSCODE, CUSNAME, BILLMAN, CKNAME, "
            "BILLMONEY, BILLQTY, YHMONEY, YSMONEY, GETEDMONEY) VALUES (:c, :t, :d, :sh, :cc, :cn, :m, "
            "'第一成品仓库', :bm, :q, :yh, :ys, :g)",
            {{"c", code},
             {"t", type},
             {"d", day},
             {"sh", b % 7 != 5},
             {"cc", QStringLiteral("K%1").arg(k + 1, 3, 10, QChar('0'))},
             {"cn", QString::fromUtf8(partners[k])},
             {"m", QString::fromUtf8(men[b % 3])},
             {"bm", QVariant::fromValue(total)},
             {"q", QVariant::fromValue(qty)},
             {"yh", QVariant::fromValue(discount)},
             {"ys", QVariant::fromValue(due)},
             {"g", received}});
    }
    // Scrolled to the right where the sums and their footers are.
    auto shootPage = [](TfrmAccountQueryPage& page, const QString& name) {
        page.show();
        page.showNormal();
        page.setFixedSize(1024, 768);
        page.DBGrid->selectRow(1);
        QTest::qWait(50);
        page.DBGrid->horizontalScrollBar()->setValue(page.DBGrid->horizontalScrollBar()->maximum());
        QTest::qWait(50);
        save(page, name);
        page.hide();
    };
    {
        TfrmXSCount page;
        shootPage(page, QStringLiteral("outbound-counts.png"));
    }
    {
        TfrmYsGetCount page;
        shootPage(page, QStringLiteral("receivables.png"));
    }
    {
        TfrmBillLRSum page;
        shootPage(page, QStringLiteral("bill-profit.png"));
    }
}

// A year of outbound bills (2024), busier in March, with every kind of filter value, and a few
// inbound bills that no sales figure counts.
void fillSales(cltest::Session& session) {
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔",
                                 "羊角锤",   "电工胶布",   "插座", "弯头",     "订书机",  "卷尺"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "卷", "个", "个", "台", "把"};
    const char* const partners[] = {"城东五金店", "城西建材市场", "宏达装饰公司", "永安物业", "个人客户"};
    const char* const handlers[] = {"张三", "李四", "王五"};
    for (int p = 0; p < 12; ++p)
        session.exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, CLASSID, SPSTATE) "
            "VALUES (:c, :n, :kg, :dw, :sn, '澄岚', :col, 1, TRUE)",
            {{"c", QStringLiteral("S%1").arg(p + 1, 5, 10, QChar('0'))},
             {"n", QString::fromUtf8(names[p])},
             {"kg", QStringLiteral("%1mm").arg(6 + p * 2)},
             {"dw", QString::fromUtf8(units[p])},
             {"sn", QStringLiteral("6901234%1").arg(p + 1, 5, 10, QChar('0'))},
             {"col", p % 2 ? QStringLiteral("黑色") : QStringLiteral("银色")}});
    int serial = 0;
    for (int month = 1; month <= 12; ++month) {
        const int bills = month == 3 ? 70 : 8 + (month * 5) % 11;
        for (int b = 0; b < bills; ++b) {
            const QDate day(2024, month, 1 + (b * 7 + month) % QDate(2024, month, 1).daysInMonth());
            const bool inbound = b % 9 == 4;
            const QString code = QStringLiteral("%1.%2-%3")
                                     .arg(inbound ? "RK" : "CK", day.toString("yyyyMMdd"))
                                     .arg(++serial, 5, 10, QChar('0'));
            Decimal total;
            const int lines = 1 + b % 4;
            for (int l = 0; l < lines; ++l) {
                const int p = (b * 5 + l * 3 + month) % 12;
                const Decimal qty = Decimal::fromInt(1 + (b + l) % 6);
                const Decimal money = qty * *Decimal::parse(QString::number(8 + p * 3) + ".50");
                total += money;
                session.exec(
                    "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
                    "SPCOLOR, SPQTY, SPMONEY) SELECT :b, :sh, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
                    "SPCOLOR, :q, :m FROM ZLSPINFO WHERE SPCODE = :c",
                    {{"b", code},
                     {"sh", l + 1},
                     {"c", QStringLiteral("S%1").arg(p + 1, 5, 10, QChar('0'))},
                     {"q", QVariant::fromValue(qty)},
                     {"m", QVariant::fromValue(money)}});
            }
            const Decimal discount = b % 5 == 0 ? Decimal::fromInt(5) : Decimal();
            const Decimal due = total - discount;
            session.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSNAME, BILLMAN, ISSH, MONEYTYPE, "
                         "SHTYPE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY) VALUES (:c, :t, :d, :p, :m, :sh, "
                         "'现金', '销售出库', :bm, :yh, :ys, :g)",
                         {{"c", code},
                          {"t", inbound ? "RK" : "CK"},
                          {"d", day},
                          {"p", QString::fromUtf8(partners[b % 5])},
                          {"m", QString::fromUtf8(handlers[b % 3])},
                          {"sh", b % 7 != 3},
                          {"bm", QVariant::fromValue(total)},
                          {"yh", QVariant::fromValue(discount)},
                          {"ys", QVariant::fromValue(due)},
                          {"g", QVariant::fromValue(b % 4 == 1 ? Decimal() : due)}});
        }
    }
}

void salesStatistics() {
    auto session = openSession(QStringLiteral("销售统计账套"));
    if (!session) return;
    session->dm().settings().moneySet = QStringLiteral("0.00");
    fillSales(*session);
    const auto run = [](TfrmBaseSaleReport& page, const QDate& from, const QDate& to, const QString& name) {
        page.show();
        page.showNormal();
        page.setFixedSize(1024, 768);
        page.dDate1->setDate(from);
        page.dDate2->setDate(to);
        page.btnCount->click();
        QTest::qWait(100);
        save(page, name);
        page.hide();
    };
    {
        TfrmDaySale day;
        run(day, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("sales-day.png"));
        // Narrowed to one handler: grid, footers and bars follow.
        day.filter(QStringLiteral("Man")).box->setChecked(true);
        day.filter(QStringLiteral("Man")).combo->setEditText(QStringLiteral("李四"));
        run(day, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("sales-day-handler.png"));
    }
    {
        TfrmMonthSaleBill month;
        run(month, QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("sales-month-bill.png"));
    }
    {
        TfrmYearSale year;
        run(year, QDate(2023, 1, 1), QDate(2024, 12, 31), QStringLiteral("sales-year.png"));
    }
    // In the main window at 1024x768, opened from the menu.
    TfrmMain w;
    cl::ScopedDialogRunner noDialogs([](QDialog&) { return int(QDialog::Rejected); });
    w.resize(1024, 768);
    w.show();
    if (!check(QTest::qWaitFor([&] { return w.firstPaintDone(); }), "the main window did not paint")) return;
    w.runMenuEntry(QStringLiteral("N13"));
    auto* page = qobject_cast<TfrmBaseSaleReport*>(w.page(QStringLiteral("N13")));
    if (!check(page != nullptr, "the monthly sales page did not open")) return;
    page->dDate1->setDate(QDate(2024, 1, 1));
    page->dDate2->setDate(QDate(2024, 12, 31));
    page->btnCount->click();
    QTest::qWait(100);
    save(w, QStringLiteral("sales-month-main.png"));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: chenglan_shots OUTPUT_FOLDER\n");
        return 2;
    }
    g_out = QDir(args.at(1)).absolutePath();
    if (!QDir().mkpath(g_out)) {
        std::fprintf(stderr, "chenglan_shots: cannot create %s\n", qPrintable(g_out));
        return 2;
    }
    ScriptedPrompter prompts; // messages are noted, never shown
    for (const auto& step : {mainWindow, operators, products, partners, warehouses, billWindow, inboundBill, outboundBill, accountSets, configWindows, pickerWindows, exitDialog, importWindows, adminWindows, billRegisters, transferBill, stockTakeBill, transferAndStockTakeRegisters, stockView, reportDesigner, inOutReports, reportWindows, accountPages, salesStatistics}) {
        try {
            step();
        } catch (const std::exception& e) {
            check(false, e.what());
        }
    }
    return g_failed == 0 ? 0 : 1;
}
