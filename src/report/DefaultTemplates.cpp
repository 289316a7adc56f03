#include "report/DefaultTemplates.h"

namespace cl::report {

namespace {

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

struct Column {
    const char* caption;
    double width;
    QString field;
    HAlign align;
};

} // namespace

ReportTemplate DefaultBillTemplate(BillForm form) {
    const bool out = form == BillForm::Outbound;
    ReportTemplate t;
    t.name = out ? QStringLiteral("出库单") : QStringLiteral("入库单");
    t.page.marginLeft = t.page.marginRight = 12;
    t.page.marginTop = 12;
    t.page.marginBottom = 10;
    const double W = t.page.pageWidth() - t.page.marginLeft - t.page.marginRight; // 186 mm
    const QString partner = out ? QStringLiteral("客户名称") : QStringLiteral("供应商名称");

    // Company, title and the bill's header fields, on every page.
    Band& head = t.addBand(BandType::PageHeader, 41);
    head.objects << text(QStringLiteral("company"), 0, 0, W, 8, QStringLiteral("[CompanyName]"), 15,
                         HAlign::Center, true)
                 << text(QStringLiteral("title"), 0, 9, W, 9,
                         out ? QStringLiteral("出  库  单") : QStringLiteral("入  库  单"), 18,
                         HAlign::Center, true)
                 << line(W / 2 - 24, 18.6, 48, 0, 0.4) << line(W / 2 - 24, 19.4, 48, 0, 0.2);
    const double c2 = 122;
    head.objects
        << text(QStringLiteral("partner"), 0, 22, c2, 6, partner + QStringLiteral("：[主表.CUSNAME]"))
        << text(QStringLiteral("billcode"), c2, 22, W - c2, 6, QStringLiteral("单据编号：[主表.BILLCODE]"))
        << text(QStringLiteral("phone"), 0, 28, c2, 6,
                QStringLiteral("联系电话：[主表.CUSPHONE]    地址：[主表.CUSADDR]"))
        << text(QStringLiteral("date"), c2, 28, W - c2, 6,
                QStringLiteral("单据日期：[主表.DDATE|yyyy-MM-dd]"))
        << text(QStringLiteral("warehouse"), 0, 34, 60, 6,
                (out ? QStringLiteral("出货仓库：") : QStringLiteral("入货仓库：")) +
                    QStringLiteral("[主表.CKNAME]"))
        << text(QStringLiteral("handler"), 60, 34, c2 - 60, 6, QStringLiteral("经手人：[主表.BILLMAN]"))
        << text(QStringLiteral("pageno"), c2, 34, W - c2, 6,
                QStringLiteral("第 [Page] 页 / 共 [PageCount] 页"));

    const Column cols[] = {
        {"序号", 11, QStringLiteral("[Line]"), HAlign::Center},
        {"商品编码", 25, QStringLiteral("[从表.SPCODE]"), HAlign::Left},
        {"商品名称", 45, QStringLiteral("[从表.SPNAME]"), HAlign::Left},
        {"规格型号", 28, QStringLiteral("[从表.SPKG]"), HAlign::Left},
        {"单位", 12, QStringLiteral("[从表.SPDW]"), HAlign::Center},
        {"数量", 19, QStringLiteral("[从表.SPQTY|#,##0.##]"), HAlign::Right},
        {"单价", 21, QStringLiteral("[从表.SPPRICE|#,##0.00]"), HAlign::Right},
        {"金额", 25, QStringLiteral("[从表.SPMONEY|#,##0.00]"), HAlign::Right},
    };
    Band& colHead = t.addBand(BandType::DetailHeader, 7.5);
    Band& row = t.addBand(BandType::DetailData, 6.5);
    double x = 0;
    for (const Column& c : cols) {
        colHead.objects << text(QStringLiteral("h_") + QLatin1String(c.caption), x, 0, c.width, 7.5,
                                QString::fromUtf8(c.caption), 10, HAlign::Center, true, FrameAll);
        row.objects << text({}, x, 0, c.width, 6.5, c.field, 9.5, c.align, false, FrameAll);
        x += c.width;
    }

    // Totals under the table, after the last line only.
    Band& totals = t.addBand(BandType::DetailFooter, 7.5);
    const double qtyX = 11 + 25 + 45 + 28 + 12;
    totals.objects << text(QStringLiteral("total_caption"), 0, 0, qtyX, 7.5, QStringLiteral("合    计"), 10,
                           HAlign::Center, true, FrameAll)
                   << text(QStringLiteral("total_qty"), qtyX, 0, 19, 7.5,
                           QStringLiteral("[SUM(从表.SPQTY)|#,##0.##]"), 10, HAlign::Right, true, FrameAll)
                   << text({}, qtyX + 19, 0, 21, 7.5, {}, 10, HAlign::Right, false, FrameAll)
                   << text(QStringLiteral("total_money"), qtyX + 40, 0, 25, 7.5,
                           QStringLiteral("[SUM(从表.SPMONEY)|#,##0.00]"), 10, HAlign::Right, true, FrameAll);

    Band& sum = t.addBand(BandType::Summary, 34);
    sum.objects << text(QStringLiteral("capitals_caption"), 0, 0, 36, 7.5, QStringLiteral("金额大写"), 10,
                        HAlign::Center, true, FrameAll)
                << text(QStringLiteral("capitals"), 36, 0, W - 36, 7.5,
                        QStringLiteral("[SmallToBig(SUM(从表.SPMONEY))]"), 10, HAlign::Left, true, FrameAll)
                << text(QStringLiteral("note_caption"), 0, 7.5, 36, 7.5, QStringLiteral("备    注"), 10,
                        HAlign::Center, true, FrameAll)
                << text(QStringLiteral("note"), 36, 7.5, W - 36, 7.5, QStringLiteral("[主表.BILLNOTE]"), 10,
                        HAlign::Left, false, FrameAll);
    const double q = W / 4;
    sum.objects << text(QStringLiteral("sign_oper"), 0, 22, q, 7, QStringLiteral("制单人：[主表.OPERMAN]"))
                << text(QStringLiteral("sign_check"), q, 22, q, 7, QStringLiteral("审核人：[主表.SHMAN]"))
                << text(QStringLiteral("sign_handler"), 2 * q, 22, q, 7,
                        QStringLiteral("经手人：[主表.BILLMAN]"))
                << text(QStringLiteral("sign_partner"), 3 * q, 22, q, 7,
                        out ? QStringLiteral("客户签收：") : QStringLiteral("送货人签字："))
                << line(3 * q + (out ? 20 : 23), 28, q - (out ? 20 : 23), 0, 0.2);

    Band& foot = t.addBand(BandType::PageFooter, 7);
    foot.objects << line(0, 1, W, 0, 0.2)
                 << text(QStringLiteral("footer_company"), 0, 1.5, W * 0.7, 5,
                         QStringLiteral("地址：[CompanyAddress]    电话：[CompanyPhone]"), 8)
                 << text(QStringLiteral("footer_page"), W * 0.7, 1.5, W * 0.3, 5,
                         QStringLiteral("第 [Page] 页 / 共 [PageCount] 页"), 8, HAlign::Right);
    return t;
}

} // namespace cl::report
