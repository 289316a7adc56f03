/*
 * Builds the built-in print templates in code. businessForm lays out the outbound and inbound bill
 * forms: header fields, a framed line table, totals, amount in capitals, signatures and footer.
 * warehouseForm takes the outbound form without discount and rewrites its named objects, and its
 * columns by position, into the transfer and stock-take forms. listTemplate turns a column list
 * into a query-page table whose widths are stretched to the page, and the two label layouts carry
 * a barcode object. DefaultTemplatesOfKind maps a report kind number to these templates, and
 * PrintedReportKinds lists the same numbers.
 */
#include "report/DefaultTemplates.h"

namespace cl::report {

namespace {

// Builds one text object, and fields not set here keep the ReportObject defaults. The unnamed
// objects it makes can only be reached by their position in the band.
ReportObject text(const QString& name, double x, double y, double w, double h, const QString& content,
                  double size = 10, HAlign align = HAlign::Left, bool bold = false, int frame = FrameNone) {
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    o.text = content;
    o.font.pointSize = size;
    o.font.bold = bold;
    o.align = align;
    o.frame = frame;
    return o;
}

// A line from (x, y) spanning w by h, where the last argument is the stroke thickness, not the
// extent; h = 0 gives a horizontal rule.
ReportObject line(double x, double y, double w, double h, double width = 0.3) {
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    o.lineWidth = width;
    return o;
}

// One column of a bill table: the caption is UTF-8, the width is in millimetres, and wrap lets
// long texts grow the row.
struct Column {
    const char* caption;
    double width;
    QString field;
    HAlign align;
    bool wrap = false;
};

// Takes the object by value so it can wrap a text() result inline in a << chain.
ReportObject wrapping(ReportObject o) {
    o.wordWrap = true;
    return o;
}

} // namespace

namespace {

// Finds the first object with that name in any band and returns nullptr when none has it, so every
// caller here relies on businessForm still creating the names it asks for.
ReportObject* named(ReportTemplate& t, const QString& name) {
    for (Band& b : t.bands)
        for (ReportObject& o : b.objects)
            if (o.name == name) return &o;
    return nullptr;
}

// Returns the first band of the given type; the templates built here add each type once.
Band* bandOf(ReportTemplate& t, BandType type) {
    for (Band& b : t.bands)
        if (b.type == type) return &b;
    return nullptr;
}

// Walks each band backwards so that removing an object does not shift the next one still to be
// checked.
void removeNamed(ReportTemplate& t, const QStringList& names) {
    for (Band& b : t.bands)
        for (int i = b.objects.size() - 1; i >= 0; --i)
            if (names.contains(b.objects[i].name)) b.objects.remove(i);
}

// Replaces the caption and field of a table column (its index in the column header band).
void setColumn(ReportTemplate& t, int index, const QString& caption, const QString& field) {
    // This works because businessForm appends header cells and data cells in the same loop, so
    // index i is the same column in both bands; the data cells have no names to look up.
    bandOf(t, BandType::DetailHeader)->objects[index].text = caption;
    bandOf(t, BandType::DetailData)->objects[index].text = field;
}

ReportTemplate businessForm(bool out, bool discount);

// The transfer and stock-take forms: the outbound form with the warehouses in place of the
// partner and, for a stock-take, the book, counted and difference quantities in place of the
// quantity, price and amount.
ReportTemplate warehouseForm(bool transfer) {
    // Starts from the outbound form without discount. Its columns are 序号, code, name, model, unit,
    // quantity (5), price (6), amount (7) and note. Its footer holds the caption, quantity total,
    // filler, amount total and note filler, in that order.
    ReportTemplate t = businessForm(true, false);
    t.name = transfer ? QStringLiteral("调拨单") : QStringLiteral("盘点单");
    named(t, QStringLiteral("title"))->text =
        transfer ? QStringLiteral("调  拨  单") : QStringLiteral("盘  点  单");
    named(t, QStringLiteral("partner"))->text =
        transfer ? QStringLiteral("调出仓库：[主表.OUTCK]      调入仓库：[主表.INCK]")
                 : QStringLiteral("盘点仓库：[主表.CKNAME]");
    named(t, QStringLiteral("phone"))->text = QStringLiteral("自编单号：[主表.MYBILLCODE]");
    // The header's warehouse slot now shows the maker, because the warehouses moved into the
    // partner line.
    named(t, QStringLiteral("warehouse"))->text = QStringLiteral("制单人：[主表.OPERMAN]");
    ReportObject* sign = named(t, QStringLiteral("sign_partner"));
    sign->text = transfer ? QStringLiteral("收货人签字：") : QStringLiteral("盘点人签字：");
    // A transfer keeps the quantity, price and amount columns and their totals unchanged.
    if (!transfer) {
        setColumn(t, 5, QStringLiteral("账面数量"), QStringLiteral("[从表.SPSYSQTY|数量]"));
        setColumn(t, 6, QStringLiteral("盘点数量"), QStringLiteral("[从表.SPPDQTY|数量]"));
        setColumn(t, 7, QStringLiteral("盈亏数量"), QStringLiteral("[从表.SPQTY|数量]"));
        // Footer cells are addressed by position: cell 1 sits under column 5, and cell 3 sits
        // under column 7. Cell 2 is the filler, which in this layout spans exactly column 6 (x 118
        // to 137), so each of the three sums lands under its own column.
        Band* totals = bandOf(t, BandType::DetailFooter);
        totals->objects[1].text = QStringLiteral("[SUM(从表.SPSYSQTY)|数量]");
        totals->objects[2].text = QStringLiteral("[SUM(从表.SPPDQTY)|数量]");
        // The filler cell is created not bold, unlike the real total cells.
        totals->objects[2].font.bold = true;
        totals->objects[3].text = QStringLiteral("[SUM(从表.SPQTY)|数量]");
        // No amounts on a stock-take: the note takes the capitals' row.
        removeNamed(t, {QStringLiteral("capitals_caption"), QStringLiteral("capitals")});
        // Moving both objects to y = 0 puts the note in the capitals row; the signatures stay at y
        // 22.
        named(t, QStringLiteral("note_caption"))->y = 0;
        named(t, QStringLiteral("note"))->y = 0;
    }
    return t;
}

// The outbound and inbound forms print the price, the discount and the price after discount, so
// that quantity × the printed price gives the printed amount on every line: quantities and prices
// read as stored, amounts and their total at the amount places, as the windows show them, and the
// amount in capitals is that of the printed total. Each line's note is the table's last column.
// Long texts (partner, address, product code, name and model, line note, bill note) wrap inside
// their objects and the rows grow.
ReportTemplate businessForm(bool out, bool discount) {
    ReportTemplate t;
    t.name = out ? QStringLiteral("出库单") : QStringLiteral("入库单");
    t.page.marginLeft = t.page.marginRight = 12;
    t.page.marginTop = 12;
    t.page.marginBottom = 10;
    // With 12 mm side margins the printable width is 186 mm. Both column sets below add up to
    // exactly 186, so the table spans the page.
    const double W = t.page.pageWidth() - t.page.marginLeft - t.page.marginRight; // 186 mm
    const QString partner = out ? QStringLiteral("客户名称") : QStringLiteral("供应商名称");

    // Company, title and the bill's header fields, on every page.
    Band& head = t.addBand(BandType::PageHeader, 41);
    // Two 48 mm rules centred under the title, starting at 186 / 2 − 24 = 69, give a double
    // underline, thick over thin.
    head.objects << text(QStringLiteral("company"), 0, 0, W, 8, QStringLiteral("[CompanyName]"), 15,
                         HAlign::Center, true)
                 << text(QStringLiteral("title"), 0, 9, W, 9,
                         out ? QStringLiteral("出  库  单") : QStringLiteral("入  库  单"), 18,
                         HAlign::Center, true)
                 << line(W / 2 - 24, 18.6, 48, 0, 0.4) << line(W / 2 - 24, 19.4, 48, 0, 0.2);
    // The right column is wide enough for "单据编号：" and a full bill number.
    const double c2 = 110;
    // The left column, from x 0 to 110, holds the partner, phone and address, and the warehouse
    // with the handler. The right column, from 110 and 76 mm wide, holds the bill number, date and
    // page.
    head.objects
        << wrapping(text(QStringLiteral("partner"), 0, 22, c2, 6, partner + QStringLiteral("：[主表.CUSNAME]")))
        << text(QStringLiteral("billcode"), c2, 22, W - c2, 6, QStringLiteral("单据编号：[主表.BILLCODE]"))
        << wrapping(text(QStringLiteral("phone"), 0, 28, c2, 6,
                         QStringLiteral("电话：[主表.CUSPHONE]    地址：[主表.CUSADDR]")))
        << text(QStringLiteral("date"), c2, 28, W - c2, 6,
                QStringLiteral("单据日期：[主表.DDATE|yyyy-MM-dd]"))
        << text(QStringLiteral("warehouse"), 0, 34, 60, 6,
                (out ? QStringLiteral("出货仓库：") : QStringLiteral("入货仓库：")) +
                    QStringLiteral("[主表.CKNAME]"))
        << text(QStringLiteral("handler"), 60, 34, c2 - 60, 6, QStringLiteral("经手人：[主表.BILLMAN]"))
        << text(QStringLiteral("pageno"), c2, 34, W - c2, 6,
                QStringLiteral("第 [Page] 页 / 共 [PageCount] 页"));

    // Both sets put quantity at index 5 and end with amount and then note; the footer indexing
    // below and setColumn in warehouseForm depend on that. The discount set sums to
    // 8+20+30+18+9+15+16+10+16+20+24 = 186.
    QVector<Column> cols;
    if (discount)
        cols = {
            {"序号", 8, QStringLiteral("[Line]"), HAlign::Center},
            {"商品编码", 20, QStringLiteral("[从表.SPCODE]"), HAlign::Left, true},
            {"商品名称", 30, QStringLiteral("[从表.SPNAME]"), HAlign::Left, true},
            {"规格型号", 18, QStringLiteral("[从表.SPKG]"), HAlign::Left, true},
            {"单位", 9, QStringLiteral("[从表.SPDW]"), HAlign::Center, true},
            {"数量", 15, QStringLiteral("[从表.SPQTY|数量]"), HAlign::Right},
            {"单价", 16, QStringLiteral("[从表.SPPRICE|单价]"), HAlign::Right},
            {"折扣", 10, QStringLiteral("[从表.JK|数量]"), HAlign::Right},
            {"折后价", 16, QStringLiteral("[从表.JKPRICE|单价]"), HAlign::Right},
            {"金额", 20, QStringLiteral("[从表.SPMONEY|金额]"), HAlign::Right},
            {"备注", 24, QStringLiteral("[从表.SPNOTE]"), HAlign::Left, true},
        };
    else
        cols = {
            {"序号", 9, QStringLiteral("[Line]"), HAlign::Center},
            {"商品编码", 22, QStringLiteral("[从表.SPCODE]"), HAlign::Left, true},
            {"商品名称", 38, QStringLiteral("[从表.SPNAME]"), HAlign::Left, true},
            {"规格型号", 22, QStringLiteral("[从表.SPKG]"), HAlign::Left, true},
            {"单位", 10, QStringLiteral("[从表.SPDW]"), HAlign::Center, true},
            {"数量", 17, QStringLiteral("[从表.SPQTY|数量]"), HAlign::Right},
            {"单价", 19, QStringLiteral("[从表.SPPRICE|单价]"), HAlign::Right},
            {"金额", 23, QStringLiteral("[从表.SPMONEY|金额]"), HAlign::Right},
            {"备注", 26, QStringLiteral("[从表.SPNOTE]"), HAlign::Left, true},
        };
    Band& colHead = t.addBand(BandType::DetailHeader, 7.5);
    Band& row = t.addBand(BandType::DetailData, 6.5);
    double x = 0;
    QVector<double> colX;
    // Each column adds one header cell and one data cell at the same x, which keeps the two bands
    // in step by index.
    for (const Column& c : cols) {
        colX << x;
        colHead.objects << text(QStringLiteral("h_") + QLatin1String(c.caption), x, 0, c.width, 7.5,
                                QString::fromUtf8(c.caption), 10, HAlign::Center, true, FrameAll);
        ReportObject cell = text({}, x, 0, c.width, 6.5, c.field, 9.5, c.align, false, FrameAll);
        cell.wordWrap = c.wrap;
        row.objects << cell;
        x += c.width;
    }

    // Totals under the table, after the last line only: the quantity under its column, the
    // amount under its own, empty cells between them and under the line notes.
    Band& totals = t.addBand(BandType::DetailFooter, 7.5);
    // Positions come from the column set. In the discount layout, qtyCol 5 starts at 85, moneyCol
    // 9 at 142 and noteCol 10 at 162. The caption then spans 0–85 over the first five columns, and
    // the filler is 142 − 85 − 15 = 42 wide, covering price, discount and discounted price.
    const int qtyCol = 5, moneyCol = int(cols.size()) - 2, noteCol = int(cols.size()) - 1;
    const double qtyX = colX[qtyCol], moneyX = colX[moneyCol], noteX = colX[noteCol];
    totals.objects << text(QStringLiteral("total_caption"), 0, 0, qtyX, 7.5, QStringLiteral("合    计"), 10,
                           HAlign::Center, true, FrameAll)
                   << text(QStringLiteral("total_qty"), qtyX, 0, cols[qtyCol].width, 7.5,
                           QStringLiteral("[SUM(从表.SPQTY)|数量]"), 10, HAlign::Right, true, FrameAll)
                   << text({}, qtyX + cols[qtyCol].width, 0, moneyX - qtyX - cols[qtyCol].width, 7.5, {}, 10,
                           HAlign::Right, false, FrameAll)
                   << text(QStringLiteral("total_money"), moneyX, 0, cols[moneyCol].width, 7.5,
                           QStringLiteral("[SUM(从表.SPMONEY)|金额]"), 10, HAlign::Right, true, FrameAll)
                   << text({}, noteX, 0, cols[noteCol].width, 7.5, {}, 10, HAlign::Left, false, FrameAll);

    // The band is 34 high: capitals at y 0, note at 7.5, and signatures at 22 with their line at
    // 28.
    Band& sum = t.addBand(BandType::Summary, 34);
    sum.objects << text(QStringLiteral("capitals_caption"), 0, 0, 36, 7.5, QStringLiteral("金额大写"), 10,
                        HAlign::Center, true, FrameAll)
                << text(QStringLiteral("capitals"), 36, 0, W - 36, 7.5,
                        QStringLiteral("[SmallToBig(SUM(从表.SPMONEY))]"), 10, HAlign::Left, true, FrameAll)
                << text(QStringLiteral("note_caption"), 0, 7.5, 36, 7.5, QStringLiteral("备    注"), 10,
                        HAlign::Center, true, FrameAll)
                << wrapping(text(QStringLiteral("note"), 36, 7.5, W - 36, 7.5, QStringLiteral("[主表.BILLNOTE]"),
                                 10, HAlign::Left, false, FrameAll));
    // Four equal signature slots of 186 / 4 = 46.5 mm each.
    const double q = W / 4;
    // The partner's signature line starts after its caption and runs to the slot's end: 20 mm in
    // for the outbound caption and 23 mm for the longer inbound one.
    sum.objects << text(QStringLiteral("sign_oper"), 0, 22, q, 7, QStringLiteral("制单人：[主表.OPERMAN]"))
                << text(QStringLiteral("sign_check"), q, 22, q, 7, QStringLiteral("审核人：[主表.SHMAN]"))
                << text(QStringLiteral("sign_handler"), 2 * q, 22, q, 7,
                        QStringLiteral("经手人：[主表.BILLMAN]"))
                << text(QStringLiteral("sign_partner"), 3 * q, 22, q, 7,
                        out ? QStringLiteral("客户签收：") : QStringLiteral("送货人签字："))
                << line(3 * q + (out ? 20 : 23), 28, q - (out ? 20 : 23), 0, 0.2);

    // The page footer splits 70/30: company address and phone on the left, the page count
    // right-aligned.
    Band& foot = t.addBand(BandType::PageFooter, 7);
    foot.objects << line(0, 1, W, 0, 0.2)
                 << text(QStringLiteral("footer_company"), 0, 1.5, W * 0.7, 5,
                         QStringLiteral("地址：[CompanyAddress]    电话：[CompanyPhone]"), 8)
                 << text(QStringLiteral("footer_page"), W * 0.7, 1.5, W * 0.3, 5,
                         QStringLiteral("第 [Page] 页 / 共 [PageCount] 页"), 8, HAlign::Right);
    return t;
}

// ------------------------------------------------------------------ lists of the query pages

struct ListColumn {
    const char* caption;
    const char* field;
    double width;
    // Kind picks alignment and format. Qty and Money get a formatted value and a column sum, Price
    // gets only a format, and Centered is only centred.
    enum Kind { Text, Centered, Qty, Money, Price } kind;
};

// period chooses between the statistics-period header and the print date. Columns are laid out
// left to right in the given order.
ReportTemplate listTemplate(const QString& name, const QString& title, bool period,
                            const QVector<ListColumn>& cols) {
    ReportTemplate t;
    t.name = name;
    double total = 0;
    for (const ListColumn& c : cols)
        total += c.width;
    // Natural widths above 190, the printable width of the default portrait page (see a4Labels),
    // switch to landscape. For example, the stock list's widths sum to exactly 190 and stay
    // portrait, while the stock movement list's sum to 254 and turn landscape.
    t.page.landscape = total > 190;
    const double W = t.page.pageWidth() - t.page.marginLeft - t.page.marginRight;
    // Columns are stretched to the printable width.
    const double k = W / total;

    // A header band of 22: company at y 0, title at 7, then the period or print date and the page
    // number sharing y 16 at 60/40 of the width.
    Band& title1 = t.addBand(BandType::PageHeader, 22);
    title1.objects << text(QStringLiteral("company"), 0, 0, W, 7, QStringLiteral("[CompanyName]"), 13,
                           HAlign::Center, true)
                   << text(QStringLiteral("title"), 0, 7, W, 8, title, 16, HAlign::Center, true)
                   << text(QStringLiteral("period"), 0, 16, W * 0.6, 6,
                           period
                               ? QStringLiteral("统计期间：[dBeginDate|yyyy-MM-dd] 至 [dEndDate|yyyy-MM-dd]")
                               : QStringLiteral("打印日期：[Date|yyyy-MM-dd]"),
                           9)
                   << text(QStringLiteral("pageno"), W * 0.6, 16, W * 0.4, 6,
                           QStringLiteral("第 [Page] 页 / 共 [PageCount] 页"), 9, HAlign::Right);

    Band& head = t.addBand(BandType::DetailHeader, 7);
    Band& row = t.addBand(BandType::DetailData, 6);
    // The three table bands are built together so that the header, value and sum cells share each
    // column's x and width.
    Band& sums = t.addBand(BandType::DetailFooter, 7);
    double x = 0;
    bool captionPlaced = false;
    for (const ListColumn& c : cols) {
        const double w = c.width * k;
        const QString field = QString::fromLatin1(c.field);
        // The value is built as [从表.FIELD|format]. For example, a Qty column on SPQTY becomes
        // [从表.SPQTY|数量], with the sum [SUM(从表.SPQTY)|数量].
        QString value = QStringLiteral("[从表.") + field;
        HAlign align = HAlign::Left;
        QString sum;
        switch (c.kind) {
        case ListColumn::Text:
            break;
        case ListColumn::Centered:
            align = HAlign::Center;
            break;
        case ListColumn::Qty:
            value += QStringLiteral("|数量");
            sum = QStringLiteral("[SUM(从表.%1)|数量]").arg(field);
            align = HAlign::Right;
            break;
        case ListColumn::Money:
            value += QStringLiteral("|金额");
            sum = QStringLiteral("[SUM(从表.%1)|金额]").arg(field);
            align = HAlign::Right;
            break;
        case ListColumn::Price:
            value += QStringLiteral("|单价");
            align = HAlign::Right;
            break;
        }
        value += QLatin1Char(']');
        // Names derive from the lower-cased field: h_spqty for the header, spqty for the cell and
        // total_spqty for its sum.
        head.objects << text(QStringLiteral("h_") + field.toLower(), x, 0, w, 7, QString::fromUtf8(c.caption),
                             9.5, HAlign::Center, true, FrameAll);
        row.objects << text(field.toLower(), x, 0, w, 6, value, 9, align, false, FrameAll);
        // Only the first column, the only one at x = 0, can hold the 合计 caption, and only if it
        // has no sum; a list that starts with a summed column gets no caption. Every other column
        // gets a sum cell, left blank and unnamed when nothing is summed.
        if (!captionPlaced && sum.isEmpty() && x == 0) {
            sums.objects << text(QStringLiteral("total_caption"), x, 0, w, 7, QStringLiteral("合计"), 9.5,
                                 HAlign::Center, true, FrameAll);
            captionPlaced = true;
        } else {
            sums.objects << text(sum.isEmpty() ? QString() : QStringLiteral("total_") + field.toLower(), x, 0,
                                 w, 7, sum, 9, HAlign::Right, true, FrameAll);
        }
        x += w;
    }

    // A summary after the last row carrying the record count.
    Band& foot = t.addBand(BandType::Summary, 10);
    foot.objects << text(QStringLiteral("count"), 0, 2, W, 6, QStringLiteral("共 [COUNT()] 条记录"), 9);
    return t;
}

// ------------------------------------------------------------------ barcode labels

ReportObject barcode(double x, double y, double w, double h, const QString& code) {
    // Every barcode object is named barcode and carries its field expression in text; the labels
    // pass [从表.SPSN].
    ReportObject o;
    o.kind = ObjectKind::Barcode;
    o.name = QStringLiteral("barcode");
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    o.text = code;
    return o;
}

// A row of framed labels on an A4 sheet, eight to a page.
ReportTemplate a4Labels() {
    ReportTemplate t;
    t.name = QStringLiteral("条码标签（A4）");
    const double W = t.page.pageWidth() - t.page.marginLeft - t.page.marginRight; // 190
    // Each 34 mm band holds a 31 mm frame starting at y 1, leaving gaps between labels. Texts take
    // x 4–104 and the barcode 112–184, inside the 190 mm frame.
    Band& b = t.addBand(BandType::DetailData, 34);
    ReportObject frame;
    frame.kind = ObjectKind::Rect;
    frame.name = QStringLiteral("frame");
    frame.x = 0;
    frame.y = 1;
    frame.width = W;
    frame.height = 31;
    frame.lineWidth = 0.3;
    b.objects << frame
              << text(QStringLiteral("name"), 4, 3, 100, 8, QStringLiteral("[从表.SPNAME]"), 13, HAlign::Left,
                      true)
              << text(QStringLiteral("model"), 4, 11, 100, 6,
                      QStringLiteral("规格：[从表.SPKG]   单位：[从表.SPDW]"), 10)
              << text(QStringLiteral("brand"), 4, 17, 100, 6,
                      QStringLiteral("品牌：[从表.SPPINPAI]   颜色：[从表.SPCOLOR]"), 10)
              << text(QStringLiteral("price"), 4, 24, 100, 7,
                      QStringLiteral("售价：¥[从表.SPOUTPRICE|单价]"), 12, HAlign::Left, true)
              << barcode(112, 4, 72, 25, QStringLiteral("[从表.SPSN]")); // with its digits under the bars
    return t;
}

// One 60 x 40 mm label per page, for label printers.
ReportTemplate smallLabel() {
    ReportTemplate t;
    t.name = QStringLiteral("条码标签（60×40）");
    // A 60 × 40 page with 2 mm margins leaves 56 × 36, and the band is 36 high, so exactly one
    // label fits per page. The barcode gets 50 mm of width (3 to 53) and 19 mm of height.
    t.page.width = 60;
    t.page.height = 40;
    t.page.marginLeft = t.page.marginRight = t.page.marginTop = t.page.marginBottom = 2;
    const double W = 56;
    Band& b = t.addBand(BandType::DetailData, 36);
    b.objects << text(QStringLiteral("name"), 0, 0, W, 6, QStringLiteral("[从表.SPNAME]"), 10, HAlign::Center,
                      true)
              << text(QStringLiteral("model"), 0, 6, W, 5, QStringLiteral("[从表.SPKG] [从表.SPCOLOR]"), 7,
                      HAlign::Center)
              << text(QStringLiteral("price"), 0, 11, W, 5, QStringLiteral("¥[从表.SPOUTPRICE|单价]"), 9,
                      HAlign::Center, true)
              << barcode(3, 16.5, W - 6, 19, QStringLiteral("[从表.SPSN]"));
    return t;
}

} // namespace

// Both business bills use the layout with discount columns; transfer and stock-take are built from
// the layout without.
ReportTemplate DefaultBillTemplate(BillForm form) {
    switch (form) {
    case BillForm::Outbound:
        return businessForm(true, true);
    case BillForm::Inbound:
        return businessForm(false, true);
    case BillForm::Transfer:
        return warehouseForm(true);
    case BillForm::StockTake:
        return warehouseForm(false);
    }
    // Reached only for a value outside the four listed forms.
    return businessForm(true, true);
}

const QVector<int>& PrintedReportKinds() {
    // These are the same fifteen numbers that have a case in DefaultTemplatesOfKind; a kind added
    // there belongs here too.
    static const QVector<int> kinds{0, 2, 3, 4, 5, 6, 7, 10, 12, 19, 20, 21, 22, 23, 25};
    return kinds;
}

QVector<ReportTemplate> DefaultTemplatesOfKind(int kind) {
    using C = ListColumn;
    // The shared column set for the three outbound statistics. saleList copies it and only
    // relabels the first column, whose field stays DDATE.
    const QVector<ListColumn> sale{
        {"日期", "DDATE", 22, C::Centered},  {"商品编码", "SPCODE", 24, C::Text},
        {"商品名称", "SPNAME", 44, C::Text}, {"规格型号", "SPKG", 24, C::Text},
        {"单位", "SPDW", 12, C::Centered},   {"品牌", "SPPINPAI", 20, C::Text},
        {"出库数量", "SPQTY", 20, C::Qty},   {"出库金额", "SPMONEY", 24, C::Money}};
    auto saleList = [&](const QString& name, const char* period) {
        QVector<ListColumn> cols = sale;
        cols[0].caption = period;
        return listTemplate(name, name, true, cols);
    };
    // receivable only switches the table name and three captions; the fields are the same for
    // receivable and payable.
    auto money = [](bool receivable) {
        const QString name = receivable ? QStringLiteral("应收款项统计表") : QStringLiteral("应付款项统计表");
        return listTemplate(name, name, true,
                            {{"单位编码", "CUSCODE", 22, C::Text},
                             {"单位名称", "CUSNAME", 43, C::Text},
                             {"单据总金额", "BILLMONEY", 25, C::Money},
                             {"优惠总金额", "YHMONEY", 25, C::Money},
                             {receivable ? "应收总金额" : "应付总金额", "YSMONEY", 25, C::Money},
                             {receivable ? "已收总金额" : "已付总金额", "GETEDMONEY", 25, C::Money},
                             {receivable ? "未收总金额" : "未付总金额", "NOGETMONEY", 25, C::Money}});
    };
    // Each kind number maps to one template, except 10, which gives both label layouts; unknown
    // kinds give an empty list.
    switch (kind) {
    case 0:
        return {DefaultBillTemplate(BillForm::Outbound)};
    case 12:
        return {DefaultBillTemplate(BillForm::Inbound)};
    case 19:
        return {DefaultBillTemplate(BillForm::StockTake)};
    case 20:
        return {DefaultBillTemplate(BillForm::Transfer)};
    case 2:
        return {money(true)};
    case 25:
        return {money(false)};
    case 3:
        return {saleList(QStringLiteral("每日商品出库统计表"), "日期")};
    case 4:
        return {saleList(QStringLiteral("每月商品出库统计表"), "月份")};
    case 5:
        return {saleList(QStringLiteral("年终商品出库统计表"), "年份")};
    case 6:
        return {listTemplate(QStringLiteral("经手人出库统计表"), QStringLiteral("按经手人统计出库"), true,
                             {{"经手人", "BILLMAN", 40, C::Text},
                              {"送货总数量", "BILLQTY", 26, C::Qty},
                              {"单据总金额", "BILLMONEY", 31, C::Money},
                              {"优惠总金额", "YHMONEY", 31, C::Money},
                              {"应收总金额", "YSMONEY", 31, C::Money},
                              {"已收总金额", "GETEDMONEY", 31, C::Money}})};
    case 7:
        return {listTemplate(QStringLiteral("往来单位出库统计表"), QStringLiteral("按往来单位统计出库"), true,
                             {{"单位编码", "CUSCODE", 22, C::Text},
                              {"单位名称", "CUSNAME", 48, C::Text},
                              {"送货总数量", "BILLQTY", 20, C::Qty},
                              {"单据总金额", "BILLMONEY", 25, C::Money},
                              {"优惠总金额", "YHMONEY", 25, C::Money},
                              {"应收总金额", "YSMONEY", 25, C::Money},
                              {"已收总金额", "GETEDMONEY", 25, C::Money}})};
    case 10:
        return {a4Labels(), smallLabel()};
    case 21:
        // The only list built with period false, so its header shows the print date instead of a
        // period.
        return {listTemplate(QStringLiteral("库存查询表"), QStringLiteral("库存查询表"), false,
                             {{"仓库名称", "CKNAME", 24, C::Text},
                              {"商品编码", "SPCODE", 24, C::Text},
                              {"商品名称", "SPNAME", 44, C::Text},
                              {"规格型号", "SPKG", 24, C::Text},
                              {"单位", "SPDW", 12, C::Centered},
                              {"库存数量", "SPQTY", 20, C::Qty},
                              {"平均成本", "SPPRICE", 20, C::Price},
                              {"库存金额", "SPMONEY", 22, C::Money}})};
    case 22:
        return {listTemplate(QStringLiteral("库存出入明细表"), QStringLiteral("库存出入明细表"), true,
                             {{"业务日期", "DDATE", 22, C::Centered},
                              {"单据编号", "BILLCODE", 34, C::Text},
                              {"仓库名称", "CKNAME", 24, C::Text},
                              {"单据类型", "STYPE", 18, C::Centered},
                              {"经手人", "BILLMAN", 16, C::Text},
                              {"商品编码", "SPCODE", 24, C::Text},
                              {"商品名称", "SPNAME", 44, C::Text},
                              {"规格型号", "SPKG", 24, C::Text},
                              {"单位", "SPDW", 12, C::Centered},
                              {"颜色", "SPCOLOR", 16, C::Text},
                              {"数量变动", "SPQTY", 20, C::Qty}})};
    case 23:
        return {listTemplate(QStringLiteral("往来单位出入明细表"), QStringLiteral("往来单位出入明细表"), true,
                             {{"业务日期", "DDATE", 22, C::Centered},
                              {"单据编号", "BILLCODE", 34, C::Text},
                              {"往来单位名称", "CUSNAME", 42, C::Text},
                              {"单据类型", "STYPE", 16, C::Centered},
                              {"商品编码", "SPCODE", 22, C::Text},
                              {"商品名称", "SPNAME", 40, C::Text},
                              {"规格型号", "SPKG", 22, C::Text},
                              {"单位", "SPDW", 11, C::Centered},
                              {"数量", "SPQTY", 18, C::Qty},
                              {"单价", "SPPRICE", 20, C::Price},
                              {"金额", "SPMONEY", 24, C::Money}})};
    default:
        return {};
    }
}

} // namespace cl::report
