/*
 * Prints a query page's grid as a report. listTemplate builds a fallback landscape list, gridRows
 * copies every grid row into a RowSet, and printGrid ties them together. printGrid starts from the
 * fallback template, swaps in the first stored template of the given kind if one exists, fills the
 * report data and variables, lays out the report and only then shows the preview modally. Any
 * failure before the preview shows a message and returns false without opening it.
 */
#include "app/queries/QueryPrint.h"

#include "app/printing/ReportPreview.h"
#include "core/Prompter.h"
#include "data/ReportStore.h"
#include "data/UnitDm.h"
#include "report/ReportFile.h"
#include "report/ReportLayout.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

namespace cl::queries {

namespace {

// Builds one text object at x, y with size w by h. It defaults to 9 point, left-aligned, not bold
// and unframed.
report::ReportObject text(double x, double y, double w, double h, const QString& content, double size = 9,
                          report::HAlign align = report::HAlign::Left, bool bold = false,
                          int frame = report::FrameNone) {
    report::ReportObject o;
    o.kind = report::ObjectKind::Text;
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

} // namespace

report::ReportTemplate listTemplate(const QString& title, const QVector<ListColumn>& columns) {
    using namespace report;
    ReportTemplate t;
    t.name = title;
    t.page.landscape = true;
    // W is the printable width: the page width minus the left and right margins.
    const double W = t.page.pageWidth() - t.page.marginLeft - t.page.marginRight;
    double total = 0;
    for (const ListColumn& c : columns)
        total += c.width;
    // Columns shrink in proportion only when they overflow and are never widened. If W is 277 and
    // the widths total 300, the scale is about 0.923, so a 20 mm column becomes about 18.47 mm.
    const double scale = total > W ? W / total : 1.0;

    // The title line sits at the top with the period line below it. The bracketed placeholders are
    // filled from the report variables set in printGrid.
    Band& head = t.addBand(BandType::PageHeader, 22);
    head.objects << text(0, 0, W, 8, QStringLiteral("[CompanyName]") + title, 14, HAlign::Center, true)
                 << text(0, 9, W, 6, QStringLiteral("期间：[dBeginDate|yyyy-MM-dd] 至 [dEndDate|yyyy-MM-dd]"),
                         9, HAlign::Center);
    // The caption band and the totals band frame the detail band, which repeats once per row of
    // "从表".
    Band& caps = t.addBand(BandType::DetailHeader, 7);
    Band& rows = t.addBand(BandType::DetailData, 6);
    Band& sums = t.addBand(BandType::DetailFooter, 7);
    double x = 0;
    bool totalsLabel = false;
    for (const ListColumn& c : columns) {
        const double w = c.width * scale;
        const HAlign align = c.sum ? HAlign::Right : HAlign::Left;
        caps.objects << text(x, 0, w, 7, c.caption, 9, HAlign::Center, true, FrameAll);
        rows.objects << text(x, 0, w, 6, QStringLiteral("[从表.") + c.field + QStringLiteral("]"), 8, align,
                             false, FrameAll);
        // Each summed column gets its SUM, and only the first unsummed column gets "合计". With
        // columns name, qty (sum), spec and amount (sum), the label falls under name, sums under
        // qty and amount, and nothing under spec.
        if (c.sum)
            sums.objects << text(x, 0, w, 7, QStringLiteral("[SUM(从表.") + c.field + QStringLiteral(")]"), 8,
                                 HAlign::Right, true, FrameAll);
        else if (!totalsLabel) {
            sums.objects << text(x, 0, w, 7, QStringLiteral("合计"), 9, HAlign::Center, true, FrameAll);
            totalsLabel = true;
        }
        // Scaled widths are laid end to end from x = 0.
        x += w;
    }
    Band& foot = t.addBand(BandType::PageFooter, 7);
    foot.objects << text(0, 1, W, 6,
                         QStringLiteral("第 [Page] 页 / 共 [PageCount] 页    共 [RecordCount] 行"), 8,
                         HAlign::Center);
    return t;
}

// fetchAll comes first so rows not yet fetched are included. The i-th gridColumns field names the
// values read from model column i.
report::RowSet gridRows(DataGrid* grid) {
    report::RowSet rows;
    DataGridModel* m = grid->dataModel();
    m->fetchAll();
    for (const GridColumn& c : m->gridColumns())
        rows.columns << c.field;
    for (int r = 0; r < m->rowCount(); ++r) {
        QVector<QVariant> row;
        row.reserve(rows.columns.size());
        for (int c = 0; c < rows.columns.size(); ++c)
            row << m->value(r, c);
        rows.rows << row;
    }
    return rows;
}

bool printGrid(QWidget* parent, int kind, const QString& title, DataGrid* grid,
               const QVector<ListColumn>& columns, const QDate& begin, const QDate& end) {
    // The fallback is built up front so it is already in place when no stored template exists.
    report::ReportTemplate tmpl = listTemplate(title, columns);
    report::ReportData data;
    report::Layout layout;
    try {
        ProgressScope progress(QStringLiteral("正在载入模版文件..."));
        ReportStore store(dm().conn());
        const QVector<ReportEntry> stored = store.list(kind, false);
        if (!stored.isEmpty()) {
            QByteArray bytes;
            QString error;
            // Either failure aborts printing; a damaged stored template does not fall back to the
            // plain list.
            if (!store.load(stored.first().name, &bytes) || !report::LoadTemplate(bytes, &tmpl, &error)) {
                ShowErrorMsg(QStringLiteral("错误信息：") + error);
                return false;
            }
        }
        data.detail = gridRows(grid);
        // The same rows serve as both datasets. A current row of -1 (none) becomes 0.
        data.master = data.detail;
        data.masterRow = qMax(0, grid->currentRow());
        const CompanyInfo& c = dm().company();
        data.setStandardVariables(begin, end,
                                  {{QStringLiteral("CompanyName"), c.name},
                                   {QStringLiteral("CompanyPhone"), c.phone},
                                   {QStringLiteral("CompanyFax"), c.fax},
                                   {QStringLiteral("CompanyMan"), c.man},
                                   {QStringLiteral("CompanyEMail"), c.email},
                                   {QStringLiteral("CompanyAddr"), c.addr},
                                   {QStringLiteral("CompanyURL"), c.url},
                                   {QStringLiteral("CompanyNote"), c.note},
                                   {QStringLiteral("CompanyYB"), c.yb}});
        // Depot ids are narrowed to int for the lookup.
        data.depotName = [](qint64 id) { return dm().GetDepotName(int(id)); };
        layout = report::LayoutReport(tmpl, data);
    } catch (const db::DbError& e) {
        ShowErrorMsg(QStringLiteral("打印出错，错误信息：") + e.message());
        return false;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("打印出错，错误信息：") + QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only after a successful layout; the function returns true once the preview closes.
    printing::TfrmReportPreview preview(layout, title, parent);
    runModal(preview);
    return true;
}

} // namespace cl::queries
