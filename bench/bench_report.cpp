// Report rendering: the 120-line outbound bill with the default form, and a 10,000-row stock
// list, each laid out and written as PDF, beside painting the same texts at the same places
// with QPainter directly into the same kind of PDF (same fonts, no layout, no expressions, no
// frames). The two take turns in every round; each figure is shown as the best and the median,
// the ratio as the ratio of the best times and the median of the per-round ratios (≤ 2). No
// database is read here, so there is neither a bare fetch nor a cold round.
//
//   bench_report [RUNS]   (default 5)
#include "BenchData.h"
#include "BenchHarness.h"
#include "core/Decimal.h"
#include "report/DefaultTemplates.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <functional>

using namespace cl;
using namespace cl::report;

namespace {

ReportData bill(int lines) {
    ReportData d;
    d.master.columns = {"BILLCODE", "DDATE",   "CUSNAME", "CUSPHONE", "CUSADDR",
                        "CKNAME",   "BILLMAN", "OPERMAN", "SHMAN",    "BILLNOTE"};
    d.master.addRow({"CK20240315-0007", QDate(2024, 3, 15), "华东五金贸易有限公司", "021-55550000",
                     "上海市浦东新区纬三路8号", "一号仓库", "王经理", "张会计", "李主管", "月底前付清"});
    d.detail.columns = {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPQTY", "SPPRICE", "SPMONEY"};
    for (int i = 1; i <= lines; ++i) {
        const Decimal qty = Decimal::fromInt(i % 7 + 1), price = Decimal::fromScaled(1250 + i * 3, 2);
        d.detail.addRow({QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')),
                         QStringLiteral("不锈钢螺丝%1号").arg(i), QStringLiteral("M%1x20").arg(i % 12 + 3),
                         "盒", QVariant::fromValue(qty), QVariant::fromValue(price),
                         QVariant::fromValue(qty * price)});
    }
    d.setStandardVariables(QDate(2024, 3, 1), QDate(2024, 3, 31), {{"CompanyName", "澄岚示范商贸有限公司"}});
    return d;
}

// A plain stock list: title, column headers on every page, one line per product, page numbers.
ReportTemplate stockList() {
    ReportTemplate t;
    auto text = [](double x, double w, const QString& s, bool frame, HAlign a = HAlign::Left) {
        ReportObject o;
        o.x = x;
        o.width = w;
        o.height = 6;
        o.text = s;
        o.font.pointSize = 9;
        o.align = a;
        o.frame = frame ? FrameAll : FrameNone;
        return o;
    };
    t.addBand(BandType::PageHeader, 8).objects
        << text(0, 190, QStringLiteral("库存查询 第[Page]页/共[PageCount]页"), false, HAlign::Center);
    Band& h = t.addBand(BandType::DetailHeader, 6);
    Band& r = t.addBand(BandType::DetailData, 6);
    const struct {
        const char* cap;
        double w;
        const char* f;
        HAlign a;
    } cols[] = {{"商品编码", 30, "[从表.SPCODE]", HAlign::Left},
                {"商品名称", 60, "[从表.SPNAME]", HAlign::Left},
                {"规格型号", 30, "[从表.SPKG]", HAlign::Left},
                {"单位", 15, "[从表.SPDW]", HAlign::Center},
                {"库存数量", 25, "[从表.SPQTY|#,##0.##]", HAlign::Right},
                {"成本金额", 30, "[从表.SPMONEY|#,##0.00]", HAlign::Right}};
    double x = 0;
    for (const auto& c : cols) {
        h.objects << text(x, c.w, QString::fromUtf8(c.cap), true, HAlign::Center);
        r.objects << text(x, c.w, QString::fromUtf8(c.f), true, c.a);
        x += c.w;
    }
    return t;
}

QByteArray engine(const ReportTemplate& t, const ReportData& d) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QString error;
    RenderPdf(LayoutReport(t, d), &buf, &error);
    return out;
}

// The same texts, fonts and places, painted directly.
QByteArray direct(const Layout& layout) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setResolution(600);
    w.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.pageWidth, layout.pageHeight), QPageSize::Millimeter),
                                QPageLayout::Portrait, QMarginsF()));
    QPainter p(&w);
    const double k = w.logicalDpiX() / 25.4;
    QFont font(DefaultFontFamily);
    for (int i = 0; i < layout.pages.size(); ++i) {
        if (i > 0) w.newPage();
        for (const DrawItem& it : layout.pages[i].items) {
            if (it.kind != ObjectKind::Text || it.text.isEmpty()) continue;
            font.setPointSizeF(it.font.pointSize);
            font.setBold(it.font.bold);
            p.setFont(font);
            const QRectF r(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
            p.drawText(r, Qt::AlignVCenter | (it.align == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft),
                       it.text);
        }
    }
    p.end();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    QTextStream out(stdout);
    struct Case {
        const char* name;
        ReportTemplate t;
        ReportData d;
    };
    ReportData list = bill(10000);
    const Case cases[] = {{"120-line bill", DefaultBillTemplate(BillForm::Outbound), bill(120)},
                          {"10,000-row stock list", stockList(), list}};
    for (const Case& c : cases) {
        const Layout layout = LayoutReport(c.t, c.d);
        qint64 size = 0;
        const double tl = clbench::bestMs(runs, [&] { LayoutReport(c.t, c.d); });
        clbench::Comparison cmp({"engine to PDF", "QPainter direct"}, {"ms"});
        cmp.run(runs, [&](int side) {
            QElapsedTimer t;
            t.start();
            if (side == 0)
                size = engine(c.t, c.d).size();
            else
                direct(layout);
            return QVector<double>{clbench::msSince(t)};
        });
        cmp.noCold("no database: everything is in memory");
        out << c.name << ": " << layout.pages.size() << " pages, " << size / 1024 << " KiB PDF, layout only "
            << QString::number(tl, 'f', 1) << " ms\n";
        out.flush();
        cmp.print(QString::fromUtf8(c.name), 1);
        out.flush();
    }
    return 0;
}
