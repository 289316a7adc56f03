// Pictures of the report designer, the movement reports, the report windows, the account pages
// and the sales statistics.
#include "Shots.h"

using namespace cl;
using cltest::nodeNamed;
using cltest::selectRow;

namespace shots {
// ------------------------------------------------------------------------------ report designer

// The designer on the default outbound template with a stored bill as sample data: the design
// surface with an object chosen, the live preview and the page setup.
void reportDesigner() {
    // Every shot returns at once when no session opens, so no picture is made for it.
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
    // Six lines with codes S00001 to S00006; the arg call pads i to five digits with zeros, so i =
    // 3 gives S00003.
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
    // saveNew hands back the code of the stored bill, and that code is what billReportData looks
    // the bill up by.
    const QString code = bills::BillStore(session->dm()).saveNew(b);
    report::ReportData sample;
    // check reports the message and yields false when no report data could be built, so the
    // designer is never opened on an empty sample.
    if (!check(printing::billReportData(session->dm(), session->dm().company(), BillKind::Outbound, code,
                                        &sample),
               "designer: no sample bill"))
        return;
    report::ReportTemplate tpl = printing::defaultBillTemplate(BillKind::Outbound);
    // The lambda answers each dialog the runner takes over while it is in scope. A page setup is
    // pictured and rejected, the designer is pictured three times, and any other dialog is
    // rejected without a picture.
    cl::ScopedDialogRunner runner([](QDialog& d) {
        // The page setup only opens here through actPageSetup at the end of the designer branch,
        // so this branch runs nested inside that one.
        if (auto* p = qobject_cast<printing::TfrmPageSetup*>(&d)) {
            shoot(*p, QStringLiteral("report-designer-page-setup.png"));
            return int(QDialog::Rejected);
        }
        auto* w = qobject_cast<printing::TfrmReportDesigner*>(&d);
        if (!w) return int(QDialog::Rejected);
        // A fixed size and a short wait before each save let layout and painting settle, so the
        // pictures come out the same on every run.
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
        // The third object of the detail data band and of the detail header band are chosen
        // together, which needs both bands of the default outbound template to hold at least three
        // objects.
        w->canvas->select({printing::ObjectRef{rows, 2}, printing::ObjectRef{heads, 2}});
        QTest::qWait(50);
        save(*w, QStringLiteral("report-designer-100.png"));
        // Tab 1 holds the preview, and it is refreshed from the sample before the shot so it shows
        // the stored bill.
        w->tabs->setCurrentIndex(1);
        w->refreshPreview();
        QTest::qWait(50);
        save(*w, QStringLiteral("report-designer-preview.png"));
        w->tabs->setCurrentIndex(0);
        // This opens the page setup, which comes back into this lambda's first branch; only after
        // it returns is the designer hidden and rejected.
        w->actPageSetup->trigger();
        w->hide();
        return int(QDialog::Rejected);
    });
    // The designer starts on the default template with the sample data; the runner above drives it
    // in place of a user.
    DesignReport(nullptr, tpl, sample);
}

// The movement reports and one bill line report over a month of bills of all four kinds.
void inOutReports() {
    auto session = openSession(QStringLiteral("出入明细账套"));
    if (!session) return;
    // Three active warehouses are added, but the inbound and outbound bills use only the first
    // two; the transfers go from the first warehouse to the second or the third.
    const char* const warehouses[] = {"第一成品仓库", "城西门店仓", "配件仓"};
    for (const char* w : warehouses)
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:w, TRUE)",
                      {{"w", QString::fromUtf8(w)}});
    // names and units are parallel arrays of twelve, indexed by the same product number p.
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线", "开关面板", "PPR水管", "签字笔",
                                 "羊角锤",   "电工胶布",   "插座", "弯头",     "订书机",  "卷尺"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "卷", "个", "个", "台", "把"};
    const char* const partners[] = {"城南五金商行", "恒通建材有限公司", "东方电器批发部", "新华办公用品店"};
    const char* const handlers[] = {"张明", "李华", "王芳"};
    // Product p gets code S0000(p+1), a size of 6 + 2p mm and a colour that alternates with the
    // parity of p.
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
    // The pages receive a day later than every bill date used below, since the bills fall on days
    // 1 to 24 of the same month.
    const QDate today(2024, 3, 28);
    // header is taken by value, so adding DDATE does not change the caller's map. A bill is
    // audited only when asked to be.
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
    // i % 3 == 2 makes an outbound bill, so eight of the 24 are outbound and sixteen inbound, one
    // per day from the 1st to the 24th.
    for (int i = 0; i < 24; ++i) {
        const bool in = i % 3 != 2;
        QVariantMap h{{"CKNAME", QString::fromUtf8(warehouses[i % 2])},
                      {"CUSCODE", QStringLiteral("K%1").arg(i % 4 + 1)},
                      {"CUSNAME", QString::fromUtf8(partners[i % 4])},
                      {"BILLMAN", QString::fromUtf8(handlers[i % 3])},
                      {"MONEYTYPE", QStringLiteral("现金")},
                      {"SHTYPE", in ? QStringLiteral("采购入库") : QStringLiteral("销售出库")}};
        QVector<bills::BillLine> lines;
        // Each bill has three lines with products (5i + 3k) % 12. For i = 1 these are 5, 8 and 11;
        // the first line's quantity is 20 + 7 % 30 = 27 at price 5 + 1 = 6.
        for (int k = 0; k < 3; ++k)
            lines << line(k + 1, (i * 5 + k * 3) % 12, in ? 20 + (i * 7 + k) % 30 : 3 + (i + k) % 9,
                          5 + (i + k * 4) % 20);
        // Bills with i % 7 == 6 (i = 6, 13, 20) stay unaudited, so three bills are left out of
        // audited figures.
        saveBill(in ? BillKind::Inbound : BillKind::Outbound, 1 + i, h, lines, i % 7 != 6);
    }
    // Four audited transfers on days 6, 11, 16 and 21, each with the product pair 2i and 2i + 1.
    for (int i = 0; i < 4; ++i)
        saveBill(BillKind::Transfer, 6 + i * 5,
                 {{"OUTCK", QString::fromUtf8(warehouses[0])},
                  {"INCK", QString::fromUtf8(warehouses[1 + i % 2])},
                  {"BILLMAN", QString::fromUtf8(handlers[i % 3])}},
                 {line(1, i * 2, 4 + i, 6), line(2, i * 2 + 1, 2 + i, 9)}, true);
    // Two stock-take bills on days 20 and 21, one per warehouse: the first counts a loss of one
    // unit of product 0, the second a gain of two of product 5. Price is zero and the amount is
    // reset to an empty Decimal.
    for (int i = 0; i < 2; ++i) {
        bills::BillLine l = line(1, i * 5, i ? 2 : -1, 0);
        l.spMoney = Decimal();
        saveBill(BillKind::StockTake, 20 + i,
                 {{"CKNAME", QString::fromUtf8(warehouses[i])}, {"BILLMAN", QString::fromUtf8(handlers[0])}},
                 {l}, true);
    }

    // Each page at 1024x768 with its footer sums in view: scrolled so that `field` is centred, or
    // as it opens (its first screen) without one.
    auto shot = [](TfrmBaseQueryLeftManager& page, const QString& name, const char* field) {
        page.show();
        page.showNormal();
        page.setFixedSize(1024, 768);
        // Row 1 is selected, so the data must give each page at least two rows for a highlighted
        // row to appear.
        page.DBGrid->selectRow(1);
        DataGridModel* m = page.DBGrid->dataModel();
        // columnOf maps the field name to its grid column, and the view centres that cell of row
        // 1. Without a field, the view is set to its leftmost position.
        if (field)
            page.DBGrid->scrollTo(m->index(1, m->columnOf(QLatin1String(field))),
                                  QAbstractItemView::PositionAtCenter);
        else
            page.DBGrid->horizontalScrollBar()->setValue(0);
        QTest::qWait(50);
        save(page, name);
        page.hide();
    };
    {
        // Each page lives in its own block, so it is destroyed before the next one is built.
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
        shot(page, QStringLiteral("inout-sum.png"), nullptr);
    }
    {
        TfrmSXCHDetail page(nullptr, today);
        page.RadioButton3->click();
        shot(page, QStringLiteral("outbound-line-report.png"), nullptr);
    }
}

// An outbound bill with fourteen lines feeds the bill report window, the report import dialog, the
// preview and the page setup; a barcode label window with five products follows.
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
    // INSERT … SELECT copies the stored layout of the existing outbound report into a second,
    // invisible entry; if no row by that name exists, nothing is inserted.
    session->exec("INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, \"TYPE\") "
                  "SELECT '出库单（无金额）', FALSE, REPORTOBJ, 2, 0 FROM REPORTS WHERE REPORTNAME='出库单'");
    {
        printing::TfrmBillReport w(job);
        w.show();
        w.setFixedSize(1024, 768);
        QTest::qWait(50);
        save(w, QStringLiteral("report-window.png"));
        // The import dialog, parented to the report window, is only filled in and pictured. The
        // file path is never opened.
        printing::TfrmImPortReport import(&w);
        import.edtName->setText(QStringLiteral("出库单（带条码）"));
        import.edtFileName->setText(QStringLiteral("/home/user/格式/出库单带条码.clrpt"));
        shoot(import, QStringLiteral("report-import.png"));
        import.hide();
        report::ReportTemplate t;
        report::Layout layout;
        // prepare fills the template and its layout; when that fails, check reports it and the
        // preview and page setup shots are skipped.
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
        // The window is hidden and then destroyed with its block before the label window is
        // pictured.
        w.hide();
    }

    printing::TfrmPrintBarCode labels;
    QVector<pickers::PickedProduct> products;
    // Five products with codes S00001 to S00005, sizes 8 to 12 mm and sale prices 10.50, 13.50 and
    // so on up to 22.50 for i = 4.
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
    // Partner codes are padded to three digits, K001 to K006. The bills below refer to them by the
    // same formula.
    for (int k = 0; k < 6; ++k)
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES (:c, :n, TRUE)",
                      {{"c", QStringLiteral("K%1").arg(k + 1, 3, 10, QChar('0'))},
                       {"n", QString::fromUtf8(partners[k])}});
    const char* const names[] = {"活动扳手", "十字螺丝刀", "电线",   "开关面板",
                                 "PPR水管",  "签字笔",     "羊角锤", "插座"};
    const char* const units[] = {"把", "把", "卷", "个", "根", "支", "把", "个"};
    // The barcode is a fixed prefix followed by p + 10, so p = 0 ends in 10 and p = 7 ends in 17.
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
    // The bills are dated within the current month, from its 1st, so some days may fall after
    // today.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    int serial = 0;
    for (int b = 0; b < 24; ++b) {
        // Every fourth bill (b % 4 == 3) is inbound, so 18 of the 24 are outbound.
        const bool out = b % 4 != 3;
        const QString type = out ? QStringLiteral("CK") : QStringLiteral("RK");
        // The day offset wraps at the month's length: in a 30-day month, b = 7 gives 35 % 30 = 5,
        // the 6th.
        const QDate day = first.addDays((b * 5) % first.daysInMonth());
        // The code is the type, a dot, the day as yyyyMMdd, a dash and a five-digit serial that
        // rises across all 24 bills, so no two codes clash.
        const QString code = type + QStringLiteral(".") + day.toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral("-%1").arg(++serial, 5, 10, QChar('0'));
        // Since 7 ≡ 1 mod 6, this is simply b % 6, so the six partners take turns.
        const int k = (b * 7) % 6;
        Decimal total, qty, cost;
        for (int l = 0; l < 3; ++l) {
            // Product (b + 3l) % 8 has sale price (6 + 3p).50 and cost (4 + 2p).80. For p = 2 and
            // q = 3 the line holds 37.50 in sales and 26.40 at cost.
            const int p = (b + l * 3) % 8;
            const Decimal q = Decimal::fromVariant(2 + (b + l) % 9);
            const Decimal price = *Decimal::parse(QString::number(6 + p * 3) + ".50");
            const Decimal inPrice = *Decimal::parse(QString::number(4 + p * 2) + ".80");
            // The product's text fields are copied from its catalogue row, so a code missing from
            // ZLSPINFO inserts no line. The sale price fills both SPPRICE and JKPRICE.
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
        // Every fifth bill gets a discount of 5, and the amount due is the line total less it.
        const Decimal discount = b % 5 == 0 ? *Decimal::parse("5") : Decimal();
        const Decimal due = total - discount;
        // b % 3 == 0 leaves nothing received; otherwise odd b has received all of the amount due
        // and even b half of it. For b = 2 that is due / 2, while b = 0 and b = 3 have none.
        const QVariant received =
            b % 3 == 0 ? QVariant() : QVariant::fromValue(b % 2 ? due : due / Decimal::fromVariant(2));
        // b % 7 == 5 (b = 5, 12, 19) marks a bill as not audited.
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
        // The first wait lets the grid lay out its columns before the scroll bar's maximum is
        // read.
        QTest::qWait(50);
        page.DBGrid->horizontalScrollBar()->setValue(page.DBGrid->horizontalScrollBar()->maximum());
        QTest::qWait(50);
        save(page, name);
        page.hide();
    };
    {
        // Each page is built, pictured and destroyed in turn, all on the same data.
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
    // The barcode is a fixed prefix plus the five-digit number p + 1.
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
        // March holds 70 bills; the other months hold 8 + (5·month) % 11, e.g. 13 in January, 18
        // in February and 17 in April.
        const int bills = month == 3 ? 70 : 8 + (month * 5) % 11;
        for (int b = 0; b < bills; ++b) {
            // The day wraps at the month's length: in March, b = 1 gives 1 + (7 + 3) % 31 = 11.
            const QDate day(2024, month, 1 + (b * 7 + month) % QDate(2024, month, 1).daysInMonth());
            // b % 9 == 4 makes an inbound bill (b = 4, 13, 22, …), which the sales figures must
            // leave out.
            const bool inbound = b % 9 == 4;
            // serial runs on through the whole year, so every code is unique even between months.
            const QString code = QStringLiteral("%1.%2-%3")
                                     .arg(inbound ? "RK" : "CK", day.toString("yyyyMMdd"))
                                     .arg(++serial, 5, 10, QChar('0'));
            Decimal total;
            const int lines = 1 + b % 4;
            for (int l = 0; l < lines; ++l) {
                // One to four lines per bill. Product p is priced (8 + 3p).50, so p = 1 with qty 3
                // comes to 34.50.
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
            // Every row carries the same settlement and outbound sales text, so only BILLTYPE
            // tells the inbound bills apart. b % 7 == 3 marks a bill as not audited, and b % 4 ==
            // 1 leaves the received amount empty.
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
    // The dates are set before the count button is clicked. The longer wait leaves time for the
    // counting and the chart.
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
        // The same page object is counted twice: once for the whole month, then again after the
        // handler filter is ticked and given a name.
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
        // The range starts a year before the filled data, all of which lies in one year, so only
        // that year carries figures.
        run(year, QDate(2023, 1, 1), QDate(2024, 12, 31), QStringLiteral("sales-year.png"));
    }
    // In the main window at 1024x768, opened from the menu.
    TfrmMain w;
    // The runner rejects any dialog that opens while the main window starts up and runs the menu
    // entry.
    cl::ScopedDialogRunner noDialogs([](QDialog&) { return int(QDialog::Rejected); });
    w.resize(1024, 768);
    w.show();
    // qWaitFor returns false when the first paint never comes within its timeout, and the shot is
    // abandoned.
    if (!check(QTest::qWaitFor([&] { return w.firstPaintDone(); }), "the main window did not paint")) return;
    w.runMenuEntry(QStringLiteral("N13"));
    // The page is looked up under the same key the menu ran; qobject_cast yields null if it is
    // missing or is not a sales report page.
    auto* page = qobject_cast<TfrmBaseSaleReport*>(w.page(QStringLiteral("N13")));
    if (!check(page != nullptr, "the monthly sales page did not open")) return;
    page->dDate1->setDate(QDate(2024, 1, 1));
    page->dDate2->setDate(QDate(2024, 12, 31));
    page->btnCount->click();
    QTest::qWait(100);
    // The whole main window is saved, so the page appears inside its frame.
    save(w, QStringLiteral("sales-month-main.png"));
}
} // namespace shots
