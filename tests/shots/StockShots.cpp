// Pictures of the import and administration windows, the registers, transfer and stock-take
// bills and the stock view.
#include "Shots.h"

using namespace cl;
using cltest::nodeNamed;
using cltest::selectRow;

namespace shots {
// ------------------------------------------------------------------------------------ import

void importWindows() {
    // `openSession` has already counted the failure when it returns null, so the group is simply
    // skipped.
    auto session = openSession(QStringLiteral("导入窗口账套"));
    if (!session) return;
    session->exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金工具')");
    session->exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '批发客户')");
    session->exec("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '销售部')");
    // The sheet built below also has a product with code S00003 (row 3), so the sheet and the
    // table share one code.
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S00003', '已有商品')");
    QTemporaryDir tmp;
    // Row 0 is the header, so products[i] is the product numbered i. Each of the 40 rows takes its
    // name from names[i % 7]. Its barcode is a number (6901234567000 + i), not text.
    QVector<QVector<QVariant>> products{
        {"商品编码", "商品名称", "条形码", "规格型号", "计量单位", "预设出库价", "备注说明"}};
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "水泥", "劳保手套"};
    for (int i = 1; i <= 40; ++i)
        products.push_back({QStringLiteral("S%1").arg(i, 5, 10, QChar('0')), QString::fromUtf8(names[i % 7]),
                            6901234567000.0 + i, QStringLiteral("%1mm").arg(6 + i % 12), QStringLiteral("把"),
                            i % 9 == 0 ? QVariant(QStringLiteral("12元")) : QVariant(10.5 + i), QString()});
    // Row 12 gets the same code as row 2, and row 20 loses its name, so the sheet holds a repeated
    // code and an empty name besides the text prices.
    products[12][0] = QStringLiteral("S00002");
    products[20][1] = QString();
    const QString spFile = tmp.path() + QStringLiteral("/商品资料.xlsx");
    // A write failure is only counted; the window below still opens, with whatever file is there.
    check(fixture::writeXlsx(spFile, {{QStringLiteral("商品"), fixture::gridXml(products)}}), "import sheet");
    {
        TfrmExcelToSp d;
        d.resize(1024, 768);
        d.openWorkbook(spFile);
        d.setClassText(QStringLiteral("1)五金工具"));
        shoot(d, QStringLiteral("import_products.png"));
        const sheet::Sheet& sh = d.sheet();
        // The plan is computed from the sheet, mapping and choices the window holds after the
        // class is set, so the error report matches what was shown.
        const import::Plan plan =
            import::check(session->dm(), import::Target::Products, sh, d.mapping(), d.choices());
        // `e` is a child of `d` and is declared after it, so it is destroyed first and removes
        // itself from `d` before `d` is destroyed.
        TfrmImportErrors e(plan.errorReport(), &d);
        e.resize(760, 420);
        shoot(e, QStringLiteral("import_errors.png"));
    }
    // The partner file goes through `writeXls` with the raw rows. The product and employee files
    // go through `writeXlsx` with `gridXml`.
    const QString cusFile = tmp.path() + QStringLiteral("/往来单位.xls");
    QVector<QVector<QVariant>> partners{{"编码", "名称", "联系人", "联系电话", "联系地址", "开户账号"}};
    // There are 25 partners with codes K0001 to K0025. Their phone numbers are stored as numbers
    // (13800000000 + i).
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
    // There are twelve employees, E001 to E012. Their joining dates are 40 days apart, starting
    // with 2020-04-10 for i = 1.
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

void adminWindows() {
    auto session = openSession(QStringLiteral("系统管理账套"));
    if (!session) return;
    // Deleting first leaves exactly one company row for the settings window to show.
    session->exec("DELETE FROM ZLCOMPANY");
    session->exec("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYMAN, COMPANYPHONE, COMPANYFAX, "
                  "COMPANYEMAIL, COMPANYYB, COMPANYURL, COMPANYNOTE) VALUES ('澄岚商贸有限公司', "
                  "'杭州市西湖区文三路100号', '王经理', '0571-88886666', '0571-88886667', "
                  "'sales@example.com', '310000', 'www.example.com', '五金建材批发零售')");
    {
        TfrmSysSet frm;
        const char* const names[] = {"sysset_company.png", "sysset_decimals.png", "sysset_options.png"};
        // The same window is reused for all three tabs. `onScreen` reparents it and detaches it
        // again after each picture.
        for (int tab = 0; tab < 3; ++tab) {
            frm.MainPage->setCurrentIndex(tab);
            onScreen(frm, QLatin1String(names[tab]));
        }
    }
    {
        TfrmInitSys frm;
        // Business mode is chosen before the compact picture. `setAdvanced(true)` then gives the
        // full layout for the second one.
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
        // The handler is called directly, as a button press would, so the query's result is in the
        // window before the picture.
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
    // Row 1 is the second bill. `LoadLines` is called after the selection so the lower grid shows
    // that bill's lines.
    r.DBGridMain->selectRow(1);
    r.LoadLines();
    QTest::qWait(50);
    save(r, name);
    // The page is hidden again once saved.
    r.hide();
}

// Both bill registers at 1024x768 on a month of bills (every third one unaudited, drawn red),
// the lines of the current bill below the list.
void billRegisters() {
    auto session = openSession(QStringLiteral("单据管理账套"));
    if (!session) return;
    // All the bills below name this warehouse.
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('第一成品仓库', TRUE)");
    const char* const partners[] = {"鸿运五金商行", "东方建材有限公司", "利民日杂店", "顺达电器批发部"};
    const char* const products[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔"};
    // Dates run from day 1 to day 27 of the current month (`first.addDays(b % 27)`). This keeps
    // every bill inside the month, February included; b = 17 falls on day 18.
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    bills::BillStore store(session->dm());
    for (BillKind kind : {BillKind::Outbound, BillKind::Inbound}) {
        for (int b = 0; b < 18; ++b) {
            bills::Bill bill;
            bill.kind = kind;
            // The optional from `parse` is dereferenced without a test, so the text must always
            // parse. For b = 0 the amount is 120.50, and for b = 17 it is 749.50.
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
            // Bills 0, 3, 6, 9, 12 and 15 stay unaudited: six of the 18 for each kind.
            if (b % 3 != 0) store.audit(kind, code);
        }
    }
    {
        // Each register lives in its own block, so it is destroyed before the next one is built.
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
    // Codes run from SP1001 to SP1030 and barcodes from 6901234510001 to 6901234510030. Odd
    // products are silver, and cost prices run from 21.5 to 50.5.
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
        // Product i holds 40 + i in the first warehouse, so the stock runs from 41 to 70.
        session.exec(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('第一成品仓库', :c, :q, :p)",
            {{"c", p.code}, {"q", 40 + i}, {"p", QVariant::fromValue(*p.inPrice)}});
        lines << p;
    }
    return lines;
}

// Each session gets two active warehouses, one employee and the defaults below, applied on top of
// the settings `openSession` already changed.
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
    // The same text is given to all three settings in one chained assignment.
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
    return session;
}

// The transfer bill with 30 lines at 1024x768.
void transferBill() {
    auto session = stockSession(QStringLiteral("调货单窗口账套"));
    if (!session) return;
    const QVector<pickers::PickedProduct> lines = stockedProducts(*session);
    TfrmCKDBBill w;
    // `openNew` runs before the window is sized and shown.
    w.openNew();
    w.resize(1024, 768);
    w.show();
    // The warehouse combos are set by their text. `findText` returns -1 when a name is absent,
    // which leaves the combo with no selection.
    w.cbbOutStock->setCurrentIndex(w.cbbOutStock->findText(QStringLiteral("第一成品仓库")));
    w.cbbInStock->setCurrentIndex(w.cbbInStock->findText(QStringLiteral("城西门店仓")));
    w.edtNote->setText(QStringLiteral("门店周补货"));
    // The cursor is put on row 0, column 1 before the 30 products are filled in from the first
    // warehouse.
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
        // The file is closed when this block ends, so its contents are written before `loadFile`
        // reads it.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        for (const pickers::PickedProduct& p : lines)
            f.write((p.barcode + QLatin1Char(',') + QString::number(p.code.right(2).toInt() + 39) + "\r\n")
                        .toUtf8());
    }
    // The import window is a child of the bill and is declared after it, so it is destroyed first.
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
    // Three active warehouses are created. The transfers below move goods between them in a cycle.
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
    // The store writes through the session's data module, so the registers opened below read these
    // bills.
    bills::BillStore store(session->dm());
    for (BillKind kind : {BillKind::Transfer, BillKind::StockTake}) {
        for (int b = 0; b < 18; ++b) {
            bills::Bill bill;
            bill.kind = kind;
            // The own codes run from ZD-001 to ZD-018. Transfers alternate between notes 0 and 1,
            // and stock-takes between notes 2 and 3.
            bill.header = {
                {"DDATE", first.addDays(b % 27)},
                {"BILLMAN", QStringLiteral("王建国")},
                {"MYBILLCODE", QStringLiteral("ZD-%1").arg(b + 1, 3, 10, QChar('0'))},
                {"BILLNOTE", QString::fromUtf8(notes[(kind == BillKind::Transfer ? 0 : 2) + b % 2])}};
            if (kind == BillKind::Transfer) {
                // Goods go from warehouse b % 3 to the next one in the cycle, so a bill never has
                // the same warehouse on both sides. For b = 2, goods go from the third warehouse
                // to the first.
                bill.header.insert("OUTCK", QString::fromUtf8(warehouses[b % 3]));
                bill.header.insert("INCK", QString::fromUtf8(warehouses[(b + 1) % 3]));
            } else {
                bill.header.insert("CKNAME", QString::fromUtf8(warehouses[b % 3]));
            }
            // These totals are summed only for transfers. Each transfer comes to quantity 27 and
            // amount 388.75 (22.50 + 36.75 + 53 + 71.25 + 91.50 + 113.75).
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
                    // The counted quantity is 200 + (l + b) % 5 − 2, between 198 and 202, so the
                    // difference lies between −2 and +2. For b = 0 and l = 1 the count is 199 and
                    // the difference is −1.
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
            // The same pattern applies as for the inbound and outbound bills: every third bill,
            // starting with the first, is left unaudited.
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
    // The classes get explicit IDs 1 to 4, which the products below refer to through k / 3 + 1.
    for (int c = 0; c < 4; ++c)
        session->exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (:id, :n, 0)",
                      {{"id", c + 1}, {"n", QString::fromUtf8(classes[c])}});
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔",
                                 "羊角锤",   "电工胶布",   "插座", "弯头",     "订书机",  "卷尺"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "卷", "个", "个", "台", "把"};
    for (int p = 1; p <= 90; ++p) {
        // Ninety products cycle through the twelve names. The series number (p − 1) / 12 + 1 is
        // appended, so p = 13 is the second series of the first name.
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
            // With (p + w) % 9 == 0 skipped, each product is missing from at most one warehouse;
            // for example, p = 9 has no row in the first warehouse.
            if ((p + w) % 9 == 0) continue; // not every product is kept everywhere
            // Quantities come from (p·7 + w·13) % 90. Products 17, 34, 51, 68 and 85 have 100
            // taken off and go negative; p = 17 in the first warehouse gives 29 − 100 = −71.
            const int qty = (p * 7 + w * 13) % 90 - (p % 17 == 0 ? 100 : 0);
            // The stock price is 4 + p % 17 followed by ".2" and the warehouse index, so each
            // warehouse row of a product has its own price.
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
    // `showNormal` after `show` leaves the maximised state that pages open in, so the fixed
    // 1024x768 size takes effect.
    page.showNormal();
    page.setFixedSize(1024, 768);
    // The quantity 10 is typed before the picture is taken.
    page.edtQty->setText(QStringLiteral("10"));
    page.DBGrid->selectRow(2);
    QTest::qWait(50);
    save(page, QStringLiteral("stock-view.png"));
    // The quantity, cost and value columns with their colours and the footer sums, on the right.
    page.DBGrid->horizontalScrollBar()->setValue(page.DBGrid->horizontalScrollBar()->maximum());
    QTest::qWait(50);
    save(page, QStringLiteral("stock-view-right.png"));
    // After `N12Click`, `pnlTip` is placed 40 pixels in from the right edge and 120 from the top
    // before the picture.
    page.N12Click();
    page.pnlTip->move(page.width() - page.pnlTip->width() - 40, 120);
    QTest::qWait(50);
    save(page, QStringLiteral("stock-view-alerts.png"));
    page.hide();

    // A false result is only counted; the warning list is still opened and saved.
    check(session->dm().IfShowStockWarning(), "the stock warning check found nothing");
    TfrmShowStockWarning list;
    list.show();
    // The list is shown before it is fixed at 1024x768. `shoot` shows it again and waits for it to
    // paint.
    list.setFixedSize(1024, 768);
    shoot(list, QStringLiteral("stock-warnings.png"));
    list.hide();
}

} // namespace shots
