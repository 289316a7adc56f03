// Pictures of the main window, the master-data pages, the bill windows, the account-set and server
// windows, the pickers and the exit dialog.
#include "Shots.h"

using namespace cl;
using cltest::nodeNamed;
using cltest::selectRow;

namespace shots {
// ------------------------------------------------------------------------------ main window

void mainWindow() {
    // Each shot opens its own named account set; when openSession yields nothing the function
    // returns and no picture is written.
    auto session = openSession(QStringLiteral("主窗口账套"));
    if (!session) return;
    // Changed before TfrmMain is constructed, so the window is built with this setting already in
    // place.
    session->dm().settings().iDefaultUI = 1;
    TfrmMain w;
    // While noDialogs lives, every QDialog run during the shot is answered with Rejected instead
    // of waiting for a user. It is declared after w, so it is destroyed before the window when the
    // function ends.
    cl::ScopedDialogRunner noDialogs([](QDialog&) { return int(QDialog::Rejected); });
    w.resize(1024, 768);
    w.show();
    // The pictures need a painted window. qWaitFor polls firstPaintDone until it is true or the
    // wait times out, and a timeout ends the shot through check.
    if (!check(QTest::qWaitFor([&] { return w.firstPaintDone(); }), "the main window did not paint")) return;
    // The loop bound of 4 must stay equal to the length of this array, because index i picks both
    // the tab and the file name.
    const char* const names[] = {"quickstart", "baseinfo", "stock", "system"};
    for (int i = 0; i < 4; ++i) {
        // For example, i = 2 shows the third page of pcUI and writes main_stock.png.
        w.homePage()->pcUI->setCurrentIndex(i);
        save(w, QStringLiteral("main_%1.png").arg(QLatin1String(names[i])));
    }
    // A page in the strip: an empty page standing in for the outbound register.
    const cl::PageRegistry::PageFactory standIn = [](QWidget* parent) {
        // The factory parents the new widget to the given parent. Only its window title is set, so
        // the strip shows an empty page under that title.
        auto* p = new QWidget(parent);
        p->setWindowTitle(QStringLiteral("出库单据管理"));
        return p;
    };
    // The registration holds until the function returns. While it holds, pages built for
    // OutboundBillEntry, including the one the menu entry below may open, come from this factory.
    cl::ScopedRegistration page(cl::OutboundBillEntry, standIn);
    w.runMenuEntry(QStringLiteral("mmSXCH"));
    save(w, QStringLiteral("main_with_page.png"));
    // The start-tips window is shot on its own. adjustSize first shrinks it to its layout's size
    // hint.
    TfrmStartTips tips;
    tips.adjustSize();
    save(tips, QStringLiteral("main_starttips.png"));
}

// ------------------------------------------------------------------------------------ products

void products() {
    auto session = openSession(QStringLiteral("商品窗口账套"));
    if (!session) return;
    SysSettings& s = session->dm().settings();
    // Display formats for prices and counts are set before the products page is opened.
    s.priceSet = QStringLiteral("0.00");
    s.countSet = QStringLiteral("0.");
    // Inserts one class row. In the data below, parent 0 marks a top class and any other parent is
    // the ID of a top class.
    auto addClass = [&](int id, int parent, const QString& name) {
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)",
                      {{"i", id}, {"p", parent}, {"n", name}});
    };
    // The class table is emptied first, so the fixed IDs below cannot collide with rows already in
    // the account set.
    session->exec("DELETE FROM ZLSPCLASS");
    const char* const tops[] = {"五金工具", "电工电料", "水暖管件", "建筑材料", "劳保用品", "办公用品"};
    // Six top classes with IDs 1 to 6 get three children each, with child ID = 100 + i*10 + j. For
    // example, i = 2, j = 1 gives child 121 under parent 3.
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
    // One prepared insert is run as a batch for all 300 rows, instead of one exec per row.
    db::Query q(session->dm().conn());
    q.prepare(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, SPINPRICE, "
        "SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, SPLOW, SPHI, IMCODE) VALUES "
        "(:c, :n, :b, :col, :kg, :sn, :k, :dw, :inp, :outp, :note, '2024-05-01 08:30:00', "
        "'2024-05-02 17:45:10', '系统管理员', :st, 5, 200, :im)");
    QVector<QVector<QVariant>> rows;
    // For row i, the code is S plus i padded to five digits. For i = 12 that is S00012, the row
    // the edit shot selects later. The class is 100 + (i%6)*10 + 1 + i%3, which always lands on
    // one of the children inserted above; i = 12 gives 101, under top class 1.
    for (int i = 1; i <= 300; ++i) {
        const QString name = QString::fromUtf8(names[i % 10]) + QString::number(i % 7 + 1) + "号";
        // The 13 values follow the order of the placeholders :c to :im. The prices are 3 + i%40
        // and 5 + i%50 with .5 and .8 appended, so i = 12 gives 15.5 and 17.8. Every fourth row
        // gets a note, every ninth is stored with state false, and the strings always parse, so
        // value() is never reached on a failed parse.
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

    // dialogs.handler, set further down, receives the TfrmBase windows opened while dialogs lives,
    // and its return value is used in place of a user's answer.
    Dialogs dialogs;
    TfrmMain main;
    main.resize(1280, 760);
    main.show();
    main.runMenuEntry(QStringLiteral("mmSpInfo"));
    // The page is looked up by its menu name. qobject_cast gives null if it is missing or of
    // another type, and the shot then ends.
    auto* page = qobject_cast<TfrmZlSp*>(main.page(QStringLiteral("mmSpInfo")));
    if (!check(page != nullptr, "the product page did not open")) return;
    // The short wait lets queued layout and loading events run before the picture.
    QTest::qWait(50);
    save(main, QStringLiteral("products.png"));
    // nodeNamed finds the tree item by its text; the top class created with i = 0 is selected.
    page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("五金工具")));
    page->CheckBox1->click();
    // Rows 1 and 2 are checked so the second picture shows checked rows.
    page->DBGrid->dataModel()->setChecked(1, true);
    page->DBGrid->dataModel()->setChecked(2, true);
    QTest::qWait(50);
    save(main, QStringLiteral("products-class.png"));

    // Turned on before btnAdd is clicked, so the add dialog opens with this setting in force.
    s.autoSpCode = true;
    // FOpt tells the add dialog from the edit dialog and chooses the file name. Windows of any
    // other type get no picture, and every window receives 0.
    dialogs.handler = [](TfrmBase& w) {
        if (auto* d = qobject_cast<TfrmEditSp*>(&w))
            shoot(*d, d->FOpt == otAdd ? QStringLiteral("products-add.png")
                                       : QStringLiteral("products-edit.png"));
        return 0;
    };
    page->btnAdd->click();
    // S00012 is batch row i = 12. The edit button is clicked only when SelectRow finds that row.
    if (check(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "S00012"), "product S00012 not found"))
        page->btnMod->click();
}

// ------------------------------------------------------------------------ partners, employees

void partners() {
    auto session = openSession(QStringLiteral("往来单位窗口账套"));
    if (!session) return;
    // The table name is spliced into the SQL with arg. The calls below pass only fixed table
    // names.
    auto addClass = [&](const char* table, int id, int parent, const QString& name) {
        session->exec(QStringLiteral("INSERT INTO %1 (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)")
                          .arg(QLatin1String(table)),
                      {{"i", id}, {"p", parent}, {"n", name}});
    };
    // In each table, IDs 1, 3 and 5 are top classes, 2 sits under 1 and 4 sits under 3. Both
    // tables reuse the same IDs.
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
            // The city cycles on every row, and the trade moves on once every six rows. For
            // example, i = 7 gives cities[1] and trades[1].
            const QString city = cities[i % cities.size()], trade = trades[(i / 6) % trades.size()];
            // Values are bound by placeholder name. For i = 3 the code is K00003, the row selected
            // below; the phone is 0571-8 followed by 1000111; the class is 1 + 3%5 = 4. Every
            // ninth partner is stored with state false.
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
        // A second prepared statement on the same connection is used for the employee rows.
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
    // The default employee is the name built for E00001 above.
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("李伟芳");
    s.autoCusCode = true;
    s.autoEmpCode = true;

    Dialogs dialogs;
    // Add dialogs get sample text typed in before the picture, while edit dialogs are shot as
    // loaded. Every window received is closed and answered with 0, so each click below returns.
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
    // Unlike the products shot, the result here is only reported, and btnAdd and btnMod are
    // clicked whether or not K00003 was found.
    check(selectRow(cus->DBGrid, "CUSCODE", "K00003"), "partner K00003 not found");
    cus->btnAdd->click();
    cus->btnMod->click();

    main.runMenuEntry(QStringLiteral("mmEmp"));
    auto* emp = qobject_cast<TfrmZlEmployee*>(main.page(QStringLiteral("mmEmp")));
    if (!check(emp != nullptr, "the employee page did not open")) return;
    QTest::qWait(50);
    save(main, QStringLiteral("employees.png"));
    // 李伟芳 is employee E00001, built from i = 1.
    check(selectRow(emp->DBGrid, "EMPNAME", QStringLiteral("李伟芳")), "employee 李伟芳 not found");
    emp->btnAdd->click();
    emp->btnMod->click();
}

// ----------------------------------------------------------------------------------- warehouses

void warehouses() {
    auto session = openSession(QStringLiteral("仓库窗口账套"));
    if (!session) return;
    // 36 warehouses are inserted one exec at a time. The phone is joined in SQL with ||, so i = 7
    // appends 7 to the fixed prefix. Every fifth warehouse has state false, and every third gets
    // the longer note.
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

    // Type and class rows are added only after the page picture. They feed the two pickers called
    // below and do not appear in warehouses.png.
    for (int i = 1; i <= 30; ++i)
        session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:n, 1)",
                      {{"n", QStringLiteral("颜色%1号深浅").arg(i)}});
    // Top class IDs run 1 to 8, with children at 100 + i*10 + j. 二级分类1-2, selected in the class
    // picker, has ID 112 under parent 1.
    session->exec("DELETE FROM ZLSPCLASS");
    for (int i = 1; i <= 8; ++i) {
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, 0, :n)",
                      {{"i", i}, {"n", QStringLiteral("一级分类%1").arg(i)}});
        for (int j = 1; j <= 3; ++j)
            session->exec(
                "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)",
                {{"i", 100 + i * 10 + j}, {"p", i}, {"n", QStringLiteral("二级分类%1-%2").arg(i).arg(j)}});
    }
    // The class picker is shown explicitly and a node is selected before save. The other two
    // windows go through shoot. Every window is then closed and answered with 0.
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
    // Both pickers get a null parent and their results are ignored; only the handler's pictures
    // matter.
    TfrmGroup::Pick(nullptr, 1);
    TfrmClassSelect::Pick(nullptr, QStringLiteral("ZlSpClass"));
    // 第3号成品仓库 is the row inserted with i = 3. Its edit dialog opens only if the row is found.
    if (check(selectRow(page->DBGrid, "CKNAME", QStringLiteral("第3号成品仓库")), "warehouse 3 not found"))
        page->btnMod->click();
}

// ------------------------------------------------------------------------------ bill window

// The base bill window with an inbound-like header and 30 lines, once not audited and once with
// the audited stamp.
class ShotBillForm : public TfrmBaseBillForm {
public:
    // The constructor adds a warehouse combo to header row 1, with its label in column 0 and the
    // combo in column 1. It then passes the combo to setupWarehouseCombo.
    ShotBillForm() : TfrmBaseBillForm(BillKind::Inbound, QStringLiteral("frmShotBill")) {
        setWindowTitle(QStringLiteral("新建入库单"));
        lbTitle->setText(QStringLiteral("商品入库单"));
        cbbStock = new TComboBox(this);
        cbbStock->setObjectName(QStringLiteral("cbbStock"));
        headerLayout->addWidget(new QLabel(QStringLiteral("收货仓库"), this), 1, 0);
        headerLayout->addWidget(cbbStock, 1, 1);
        setupWarehouseCombo(cbbStock);
    }
    // Public so billWindow can fill the combo and pick an entry. The constructor always replaces
    // the null.
    TComboBox* cbbStock = nullptr;
    // Gives outside code access to setAuditedStamp, so one window can be shot both unaudited and
    // audited.
    void stamp(bool audited) { setAuditedStamp(audited); }

protected:
    // Reports the combo's current text as the warehouse for the bill's products.
    QString productWarehouse() const override { return cbbStock->currentText(); }
};

void billWindow() {
    auto session = openSession(QStringLiteral("单据窗口账套"));
    if (!session) return;
    // One active warehouse and one active employee are enough to fill the header.
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', '王建国', TRUE)");
    session->dm().settings().defaultEmp = QStringLiteral("王建国");
    QVector<pickers::PickedProduct> lines;
    // Line i gets code SP(1000 + i) and barcode 69012345 followed by 10000 + i. For i = 1 that is
    // SP1001, 6901234510001, and an in-price of 21.5. The dereferenced parse always has a value,
    // because the string is always a number.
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
    // openNew runs before show and before the combo is filled.
    w.openNew();
    w.resize(1024, 768);
    w.show();
    w.FillCkInfo(w.cbbStock);
    // Index 1 is chosen after FillCkInfo fills the combo.
    w.cbbStock->setCurrentIndex(1);
    w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
    // Column 9 gets r%7+1, and column 12 gets (21 + r) times that value, followed by .50. For r =
    // 2 the values are 3 and 69.50.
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
    // Switching the stamp on in the same window; the 20 ms wait lets it repaint before the second
    // picture.
    w.stamp(true);
    QTest::qWait(20);
    save(w, QStringLiteral("bill-audited.png"));
    // Hidden before the window is destroyed at the end of the function.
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
    // Both are turned off before the bill window is built. The audit happens later through
    // BillStore, not through the save.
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
    // Carries the bill code from the save block to the edit and view windows.
    QString code;
    {
        // Each stage builds a fresh window in its own block, so the previous one is destroyed
        // first.
        TfrmCKJHBill w;
        w.openNew();
        w.resize(1024, 768);
        w.show();
        // The partner is given as five strings in the order of the brace list.
        w.setPartner({QStringLiteral("GYS001"), QStringLiteral("宁波澄岚日用品有限公司"),
                      QStringLiteral("宁波市江北区港城路88号"), QStringLiteral("0574-87654321"),
                      QStringLiteral("陈立")});
        w.edtShType->setText(QStringLiteral("采购入库"));
        w.edtMoneyType->setText(QStringLiteral("银行转账"));
        w.edtDBillCode->setText(QStringLiteral("PO-2026-0117"));
        w.edtFPCode->setText(QStringLiteral("FP33021987"));
        w.edtNote->setText(QStringLiteral("一月第二批到货"));
        // The cursor is placed on row 0 before FillSpToGrid adds the 30 lines.
        w.strGrid->selectCell(0, 1);
        w.FillSpToGrid(QStringLiteral("第一成品仓库"), lines);
        for (int r = 0; r < 30; ++r) {
            w.strGrid->setCell(r, 9, QString::number(r % 7 + 1));
            // Every fourth row, starting at r = 0, gets 0.9 in column 10; the others get 1.
            w.strGrid->setCell(r, 10, r % 4 == 0 ? QStringLiteral("0.9") : QStringLiteral("1"));
        }
        w.edtYhMoney->setText(QStringLiteral("20.00"));
        // Called directly after the text is set, before the paid amount is entered.
        w.edtYhMoneyChanged();
        w.edtGetedMoney->setText(QStringLiteral("3000.00"));
        // Wider discount, price and amount columns, as an operator would keep them.
        for (const auto& [column, width] : {std::pair{10, 48}, {11, 65}, {12, 80}, {13, 80}})
            w.strGrid->setLayoutWidth(column, width);
        w.strGrid->selectCell(2, 9);
        QTest::qWait(50);
        save(w, QStringLiteral("inbound-new.png"));
        // If the save fails, this is only reported. The code read next may then not open, and
        // openEdit ends the shot.
        check(w.btnSaveClick() == TfrmBaseBillForm::SaveResult::Saved, "the inbound bill was not saved");
        // The bill code is read from the header after the save.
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
    // The bill is audited straight through BillStore, so openView shows the audited stamp.
    bills::BillStore(session->dm()).audit(BillKind::Inbound, code);
    TfrmCKJHBill w;
    // A failed open ends the shot before a window is shown.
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
    // Turned off along with the two save settings before the window is built.
    s.iStockTip = false;
    // A chained assignment gives all three formats the same pattern.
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
        // Each product gets 100 units in the warehouse at price 20 + i, so every outbound line
        // draws on existing stock.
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
        // The paid amount is copied from the amount-due field after the discount has been applied.
        w.edtGetedMoney->setText(w.edtYsMoney->text());
        QTest::qWait(50);
        save(w, QStringLiteral("outbound-new.png"));
        // answers supplies the queued answer, false, to the prompt raised during the save, and
        // lives until the block ends.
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
    // The audit goes through BillStore, as in the inbound shot, before the view window is opened.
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
        // The login window lives only in this block, so it is gone before the operator windows
        // open.
        TfrmLogin login(dm);
        login.show();
        check(QTest::qWaitForWindowExposed(&login), "the login window was not shown");
        save(login, QStringLiteral("login.png"));
    }
    // at(3) requires at least four recovery questions.
    const QString question = recoveryQuestions().at(3);
    OperatorStore store(dm.conn());
    // One operator in use and one disabled, so the grid shows both states.
    store.add({"E02", "周九", "p", "p", StateInUse, question, "a", "出纳"});
    store.add({"E03", "吴十", "p", "p", StateDisabled, question, "a", "已离职"});
    // Rights for E02 are stored as code and flag pairs.
    store.saveRights("E02", {{2, true}, {201, true}, {20101, true}});
    // The current user and its rights are set before TfrmUserManager is constructed.
    dm.userCode = QStringLiteral("admin");
    dm.userName = QStringLiteral("admin");
    dm.rights.load(dm.conn(), dm.userCode);
    TfrmUserManager page;
    page.resize(980, 560);
    page.show();
    check(QTest::qWaitForWindowExposed(&page), "the operator window was not shown");
    // Every row is scanned. The current cell ends on the last row whose code column reads E02.
    for (int r = 0; r < page.grdUser->rowCount(); ++r)
        if (page.grdUser->item(r, TfrmUserManager::ColCode)->text() == QLatin1String("E02"))
            page.grdUser->setCurrentCell(r, 0);
    save(page, QStringLiteral("usermanager.png"));

    // The operator dialog is built with no arguments and shot as it first appears.
    TfrmEditUser edit;
    edit.show();
    check(QTest::qWaitForWindowExposed(&edit), "the operator dialog was not shown");
    save(edit, QStringLiteral("edituser.png"));
}

// -------------------------------------------------------------------- account sets, server

void accountSets() {
    // The fixture supplies a program folder for the account-set windows.
    cltest::ProgramFixture folder;
    TfrmSelectDB frm(folder.dir(), sysset::DbTypeLocal);
    // initialize must succeed before the catalogue is used.
    if (!check(frm.initialize(), "the account-set window did not open")) return;
    // Two account sets are created through the catalogue, and LoadMultiDB then reloads the
    // window's list so both appear in the picture.
    frm.catalogue().create(folder.dir(), QStringLiteral("澄岚商贸总店"),
                           QStringLiteral("总店日常进销存账套"));
    frm.catalogue().create(folder.dir(), QStringLiteral("分店2024"), QStringLiteral("二号分店，2024年启用"));
    frm.LoadMultiDB();
    frm.show();
    check(QTest::qWaitForWindowExposed(&frm), "the account-set window was not shown");
    save(frm, QStringLiteral("selectdb.png"));

    // The add window shares the same catalogue and folder, with sample text typed in before it is
    // shown.
    TfrmAddDB add(frm.catalogue(), folder.dir());
    add.edtName->setText(QStringLiteral("新门店"));
    add.edtNote->setPlainText(QStringLiteral("三号门店"));
    add.show();
    check(QTest::qWaitForWindowExposed(&add), "the new-account-set window was not shown");
    save(add, QStringLiteral("adddb.png"));
}

void configWindows() {
    // The temporary folder is removed when the function returns. Both config windows work on a
    // ProgramDir inside it.
    QTemporaryDir home;
    const ProgramDir dir(home.path());
    TfrmNetConfig frm(dir);
    frm.show();
    check(QTest::qWaitForWindowExposed(&frm), "the server window was not shown");
    save(frm, QStringLiteral("netconfig_compact.png"));
    // btnMore switches to the full layout; the 20 ms wait lets it lay out again before the second
    // picture.
    frm.btnMore->click();
    QTest::qWait(20);
    save(frm, QStringLiteral("netconfig_full.png"));
    TfrmYunConfig yun(dir);
    // The key text only fills the field for the picture.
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
    // All three class tables are emptied, so the IDs below are the only classes present.
    for (const char* t : {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    const char* const classes[] = {"五金工具", "电工电料", "水暖管件", "办公用品"};
    // Top classes get IDs 1 to 4 and one child each at 10 + i. For example, 办公用品 is top class 4
    // with child 13.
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
    // 40 products in top classes 1 + i%4. The barcode ends in i%20 padded to five digits, so i = 1
    // and i = 21 both get 690123400001, the barcode searched by the scan picker below.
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
    // A single stock row, for S00001 in 一号仓, the warehouse the product picker is opened with.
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
    // Source bills are dated from the first of the current month onward. Bill b is dated first + b
    // days and coded RK. followed by that first day and -0000b, for example -00003 for b = 3.
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    for (int b = 1; b <= 5; ++b) {
        const QString code = QStringLiteral("RK.%1-0000%2").arg(first.toString("yyyyMMdd")).arg(b);
        session->exec(
            "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSCODE, CUSNAME, BILLMAN, "
            "BILLMONEY, BILLQTY, CKNAME) VALUES (:c, :d, 'RK', TRUE, 'K00001', '鸿运五金商行', '张三', "
            "125.5, 12, '一号仓')",
            {{"c", code}, {"d", first.addDays(b)}});
        // Four lines per bill. The price is 10 + b + l with .25 appended, and the amount is
        // computed in SQL as 3 * :p. For b = 1, l = 2 that is 13.25 and 39.75.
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
    // Builds a handler that resizes the window and shoots it under the given name. name is
    // captured by value because the handler outlives this call.
    auto picture = [](const QString& name) {
        return [name](TfrmBase& w) {
            w.resize(1024, 768);
            shoot(w, name);
            return 0;
        };
    };
    ensureApplicationPages(); // the dialogs behind "新增"
    // The first branch catches the edit dialog that btnAdd opens from inside the picker, which
    // re-enters this handler. Any other window is treated as TfrmSelectSp, and this handler is in
    // place only for the pick call below.
    dialogs.handler = [&](TfrmBase& w) {
        if (auto* d = qobject_cast<TfrmEditSp*>(&w)) {
            shoot(*d, QStringLiteral("picker_products_add.png"));
            return 0;
        }
        auto& sp = static_cast<TfrmSelectSp&>(w);
        sp.resize(1024, 768);
        sp.show();
        // Rows 1 and 3 are checked, and row 0 is selected so showStock(0) shows its stock before
        // the picture.
        sp.DBGrid->dataModel()->setChecked(1, true);
        sp.DBGrid->dataModel()->setChecked(3, true);
        sp.DBGrid->selectRow(0);
        sp.showStock(0);
        QTest::qWait(50);
        save(sp, QStringLiteral("picker_products.png"));
        sp.btnAdd->click();
        return 0;
    };
    // Each pick call runs with the handler assigned just before it. The handler is then replaced
    // for the next picker.
    TfrmSelectSp::pick(nullptr, QStringLiteral("CK"), QStringLiteral("一号仓"));
    dialogs.handler = picture(QStringLiteral("picker_products_scan.png"));
    // The scan picker is filled from the products found for the barcode shared by S00001 and
    // S00021.
    TfrmSelectSp::pickFrom(nullptr, QStringLiteral("RK"), {}, pickers::productsWithBarcode("690123400001"));
    dialogs.handler = picture(QStringLiteral("picker_partners.png"));
    pickers::PickedPartner partner;
    TfrmSelectCustom::pick(nullptr, partner);
    dialogs.handler = picture(QStringLiteral("picker_employees.png"));
    QString code, name;
    TfrmSelectEmp::pick(nullptr, code, name);
    // Used only for the source-bill picker. Resetting the window state first lets the resize take
    // effect.
    dialogs.handler = [](TfrmBase& w) {
        auto& d = static_cast<TfrmSelectDBill&>(w);
        d.setWindowState(Qt::WindowNoState);
        d.resize(1024, 768);
        // Source bills in rows 0 and 2 are checked for the picture.
        d.DBGrid2->dataModel()->setChecked(0, true);
        d.DBGrid2->dataModel()->setChecked(2, true);
        shoot(d, QStringLiteral("picker_sourcebills.png"));
        return 0;
    };
    TfrmSelectDBill::pick(nullptr, QStringLiteral("RK"));
    dialogs.handler = picture(QStringLiteral("picker_prices.png"));
    // The price query is opened for product S00001 and partner K00001, which appear together in
    // the source-bill data above.
    TfrmQueryPrice::pick(nullptr, QStringLiteral("RK"), QStringLiteral("S00001"), QStringLiteral("K00001"));
}

// The exit dialog, and its label and bar halfway through a cloud download from the real service
// backed by a private Firebird server.
void exitDialog() {
    // The account set's name is also used below to find its file and name the copy.
    auto session = openSession(QStringLiteral("退出"));
    if (!session) return;
    Tdm& d = session->dm();
    {
        // The plain exit dialog is shot in its own block, before any cloud settings are changed.
        TfrmClose frm(d);
        shoot(frm, QStringLiteral("close.png"));
    }
    // start reports its failure text through why, and that text goes into the check message.
    cltest::FbServer server;
    QString why;
    if (!check(server.start(&why), qPrintable(QStringLiteral("Firebird server: ") + why))) return;
    const QString folder = server.dataDir() + QLatin1Char('/');
    // Sample rows make the account set large enough for several chunks.
    for (int i = 0; i < 3000; ++i)
        session->exec(QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('shot', :t)"),
                      {{QStringLiteral("t"), QString::number(i * 7919).repeated(20)}});
    // The local account-set file is copied into the server's data folder under the same name. A
    // failed copy ends the shot.
    if (!check(QFile::copy(d.programDir().accountSetFile(QStringLiteral("退出")),
                           folder + QStringLiteral("退出.FDB")),
               "cannot copy the account set to the server"))
        return;
    // The service serves that folder and is linked to the running server before it starts.
    cltest::DirService service(folder);
    service.setFirebird(server);
    if (!check(service.start(&why), qPrintable(why))) return;
    QTemporaryDir autoDir;
    // The settings switch to the cloud type. No return follows this point, so the reset at the end
    // is always reached.
    d.settings().dbType = sysset::DbTypeCloud;
    d.settings().autoDir = autoDir.path();
    // ukey is stored through base64EncodeText, and the service key through servicekey::toStored.
    d.settings().ukey = base64EncodeText(QStringLiteral("a b c 127.0.0.1 x"));
    d.settings().serviceKey = servicekey::toStored(QStringLiteral("TestKey, KeyOfTests"));
    TfrmClose frm(d);
    // The dialog is pointed at the port of the service started above.
    frm.options.servicePort = service.port();
    bool taken = false;
    // Takes one picture the first time the bar reaches half its maximum. With a maximum of 10,
    // values 0 to 4 are skipped and 5 triggers the save; after that, taken blocks any further
    // pictures.
    frm.onProgressStep = [&] {
        if (taken || frm.pbBackup->value() * 2 < frm.pbBackup->maximum()) return;
        taken = true;
        save(frm, QStringLiteral("close_download.png"));
    };
    frm.show();
    QTest::qWait(50);
    // taken is checked right after the click returns, so the half-way step must have happened
    // during it.
    frm.btnBackupExit->click();
    check(taken, "the download ended before its picture was taken");
    // The account set's type goes back to local once the download shot is done.
    d.settings().dbType = sysset::DbTypeLocal;
}

} // namespace shots
