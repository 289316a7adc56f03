// The report designer. Driven as a user would: on a stored outbound bill's default template the
// header band is made taller with the keys, a text object showing the partner is inserted there
// with the field list, moved with the arrow keys and saved; the template stored through the
// report store renders the partner's name at the new place (laid out and in the PDF, read back
// with pdftotext -bbox), undo takes the object back, and nothing is written into the program's
// folder on the way. The edits of the designer's document as a table of cases.
#include "app/printing/ReportDesigner.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/ReportStore.h"
#include "data/bills/BillReports.h"
#include "data/bills/BillStore.h"
#include "report/ReportFile.h"
#include "report/ReportRenderer.h"
#include "support/WindowTest.h"

#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace cl;
using namespace cl::printing;
using namespace cl::report;

namespace {

// Partner name stored as the bill's CUSNAME. The layout checks compare draw items against it, and
// the PDF check compares whole pdftotext words against it.
const QString kPartner = QStringLiteral("华东贸易有限公司");

// Collects every file below dir, hidden ones included, recursing into subfolders. The list is
// sorted, so two snapshots compare equal no matter what order the iterator visits files in. A
// folder that does not exist gives an empty list.
QStringList filesUnder(const QString& dir) {
    QStringList out;
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    out.sort();
    return out;
}

// The words of a PDF with their boxes in points: pdftotext -bbox.
struct Word {
    QString text;
    // Box edges in PDF points, as pdftotext prints them, measured from the page's top-left corner;
    // the checks compare yMin against millimetres from the top converted with pt().
    double xMin, yMin, xMax, yMax;
};
// Runs pdftotext writing its HTML to standard output, waits up to 60 seconds and scrapes the word
// elements. If the tool is missing or fails, the output is empty and so is the result, which the
// caller checks with !words.isEmpty().
QVector<Word> pdfWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Static, so it is compiled once. It expects the attributes in the order xMin, yMin, xMax,
    // yMax: captures 1 to 4 are the numbers and capture 5 is the word's text.
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QVector<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Capture 5 goes first to follow the field order of Word.
        words << Word{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble()};
    }
    return words;
}

// Millimetres to points: 72 points per inch and 25.4 mm per inch, so 27.8 mm gives 78.8 pt and 58
// mm gives about 164.4 pt.
double pt(double mm) {
    return mm * 72 / 25.4;
}

void click(QWidget* w, const QPointF& at) {
    // QTest takes integer pixels, so the point is rounded; no keyboard modifiers are held.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
}

QWidget* toolButton(TfrmReportDesigner& w, QAction* a) {
    // Finds the tool bar by its object name and returns the button it created for the action, so
    // clicks go through the real widget.
    return w.findChild<QToolBar*>(QStringLiteral("designTools"))->widgetForAction(a);
}

// Renders an object as "x,y,width,height" in millimetres, or "invalid" for a reference the
// document no longer holds. This lets the case tables compare one string, for example "12,6,40,6".
QString geometry(const DesignDocument& d, ObjectRef r) {
    if (!d.isValid(r)) return QStringLiteral("invalid");
    const ReportObject& o = d.object(r);
    return QStringLiteral("%1,%2,%3,%4").arg(o.x).arg(o.y).arg(o.width).arg(o.height);
}

// Sets only the name and the box; kind and every other field keep their defaults. smallTemplate
// switches the kind for the line.
ReportObject textObject(const QString& name, double x, double y, double w, double h) {
    ReportObject o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    return o;
}

// Page A4 with 10 mm margins (190 mm between them); a 20 mm header with text A and line L, an
// 8 mm detail band with text B.
ReportTemplate smallTemplate() {
    // The printable area is 190 mm wide and 277 mm high. The edit cases clamp against these
    // figures and the band heights below: 190 − 40 = 150 and 20 − 6 = 14.
    ReportTemplate t;
    t.name = QStringLiteral("小样");
    Band& head = t.addBand(BandType::PageHeader, 20);
    head.objects << textObject(QStringLiteral("A"), 10, 5, 40, 6);
    // Height 0: the case "a line stays a line" relies on a resize keeping it at 0.
    ReportObject line = textObject(QStringLiteral("L"), 0, 10, 50, 0);
    line.kind = ObjectKind::Line;
    head.objects << line;
    Band& rows = t.addBand(BandType::DetailData, 8);
    rows.objects << textObject(QStringLiteral("B"), 0, 1, 30, 6);
    return t;
}

// One "type:name(x,y) …" entry per band in the document's order, joined by "; ". A band without
// objects shows as just "type:", as in the "remove two" case.
QString bandList(const DesignDocument& d) {
    QStringList out;
    for (int b = 0; b < d.bandCount(); ++b) {
        QStringList names;
        for (const ReportObject& o : d.band(b).objects)
            names << QStringLiteral("%1(%2,%3)").arg(o.name).arg(o.x).arg(o.y);
        out << bandTypeName(d.band(b).type) + QStringLiteral(":") + names.join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// The fixture's base supplies session, prompts and dialogs. Each test installs a handler with
// dialogs->on<T>() that drives the window and returns an int, which is taken as the dialog's
// result. prompts hands out the queued answers, inputs and files in order and records every
// message shown.
class TstDesigner : public QObject, cltest::WindowTest<TfrmPageSetup, TfrmReportDesigner> {
    Q_OBJECT

    QTemporaryDir tmp;
    // Code of the bill stored in initTestCase; layoutBill lays it out again with the saved
    // template.
    QString billCode;
    // Report data of that bill. It is passed to the designer for its preview and field list, and
    // to DesignerCatalogue.
    ReportData sample;

private Q_SLOTS:
    // Runs once. It opens the test session, sets the company and stores one outbound bill with two
    // lines, then loads the bill's report data. A failed QVERIFY here stops the whole test class.
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(openSession(QStringLiteral("设计账套")));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        CompanyInfo c;
        c.name = QStringLiteral("澄岚示范商贸公司");
        session->dm().setCompany(c);
        bills::Bill b;
        b.kind = BillKind::Outbound;
        b.header = {{"DDATE", QDate(2024, 5, 20)},
                    {"CUSCODE", QStringLiteral("K01")},
                    {"CUSNAME", kPartner},
                    {"CKNAME", QStringLiteral("一号仓")}};
        for (int i = 1; i <= 2; ++i) {
            bills::BillLine l;
            l.sh = i;
            l.spCode = QStringLiteral("SP%1").arg(i);
            l.spName = QStringLiteral("商品%1").arg(i);
            l.spQty = Decimal::fromInt(i);
            l.spPrice = Decimal::fromInt(3);
            l.spMoney = Decimal::fromInt(3 * i);
            b.lines << l;
        }
        // saveNew returns the new bill's code, which later tests use.
        billCode = bills::BillStore(session->dm()).saveNew(b);
        QVERIFY(
            billReportData(session->dm(), session->dm().company(), BillKind::Outbound, billCode, &sample));
    }
    void cleanupTestCase() { closeSession(); }
    // Each test designs as the clerk, not as the administrator.
    void init() {
        // beginTest runs before each test and endTest after it.
        beginTest();
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
    }
    void cleanup() { endTest(); }

    void designedAsAUserWould() {
        // The designer hands the saved template back to the caller; this store writes it under its
        // name later in the test.
        ReportStore store(session->dm().conn());
        ReportTemplate tpl;
        QString error;
        // The outbound kind's default template, loaded with an empty name argument; error is
        // filled on failure.
        QVERIFY2(loadKindTemplate(session->dm().conn(), BillKind::Outbound, {}, &tpl, &error),
                 qPrintable(error));
        // Kept because store.save and layoutBill refer to the template by this name.
        const QString name = tpl.name;
        // Snapshot of the program folder, compared after saving to prove nothing was written
        // there.
        const QStringList filesBefore = filesUnder(session->program().path());
        prompts->clear();
        prompts->pushAnswer(false); // "报表格式已修改，是否保存？" after the undo: no

        ReportObject placed, moved; // the partner's text object after inserting and after moving
        ReportObject afterUndo;
        // Preview layout captured inside the handler while the window is still open.
        Layout live;
        // Set only when the handler reaches its end; every early Rejected return leaves it false,
        // so QVERIFY(worked) reports the failure.
        bool worked = false;
        // Runs with the designer window; each check that fails inside returns Rejected instead of
        // asserting, because it runs within DesignReport.
        dialogs->on<TfrmReportDesigner>() = [&](TfrmReportDesigner& window) {
            auto* w = &window;
            w->show();
            if (!QTest::qWaitForWindowExposed(w)) return int(QDialog::Rejected);
            DesignDocument& doc = w->document();
            DesignerCanvas* canvas = w->canvas;
            // Band index of the page header in the designer's document, used for the strip, body
            // and key presses below.
            const int header = doc.bandIndex(BandType::PageHeader);
            // The header band, 12 mm taller with Shift+Down.
            click(canvas, canvas->stripRect(header).center());
            // The click on the band's strip must make the header the current band, or the
            // Shift+Down presses would resize something else.
            if (canvas->currentBand() != header) return int(QDialog::Rejected);
            // Twelve presses, one millimetre each: the header grows from 41 mm to the 53 mm
            // checked after saving.
            for (int i = 0; i < 12; ++i)
                QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
            // A click into the free space below the bill's fields chooses where the object goes.
            const double ppm = canvas->pixelsPerMm();
            const QRectF body = canvas->bodyRect(header);
            // Taking the body's left edge as the page edge, 12 mm of margin plus 5 mm lands at x =
            // 5 in band coordinates. The y of 44 mm lies in the strip just added below the old 41
            // mm height.
            click(canvas, body.topLeft() + QPointF((12 + 5) * ppm, 44 * ppm));
            // The canvas must map the rounded pixel back to exactly (5, 44) mm; the actual point
            // is printed before giving up.
            if (canvas->insertPoint() != QPointF(5, 44)) {
                qWarning() << "insert point" << canvas->insertPoint();
                return int(QDialog::Rejected);
            }
            // "文本" on the tool bar, then the partner field from the list into its text.
            click(toolButton(*w, w->actText), toolButton(*w, w->actText)->rect().center());
            const ObjectRef ref = canvas->current();
            // Column 0 holds the field name; the search is recursive because fields sit under
            // group items.
            const QList<QTreeWidgetItem*> found =
                w->trFields->findItems(QStringLiteral("CUSNAME"), Qt::MatchExactly | Qt::MatchRecursive);
            // Exactly one match is required, so a duplicate entry under two groups also fails.
            if (found.size() != 1) return int(QDialog::Rejected);
            // The field's caption stands beside its name.
            if (found.first()->text(1) != QStringLiteral("单位名称")) {
                qWarning() << "caption" << found.first()->text(1);
                return int(QDialog::Rejected);
            }
            // Scrolling first keeps visualItemRect on screen; otherwise the click could miss the
            // item.
            w->trFields->scrollToItem(found.first());
            click(w->trFields->viewport(), w->trFields->visualItemRect(found.first()).center());
            // With the item selected, the insert button puts "[主表.CUSNAME]" into the current
            // object's text, as checked below.
            click(w->btnInsertField, w->btnInsertField->rect().center());
            // Copy taken before the move, so its position shows where insertion placed it.
            placed = doc.object(ref);
            // Selected on the surface and moved with the arrow keys.
            click(canvas, canvas->objectRect(ref).center());
            // Ten Right presses and two Down presses, 1 mm each: (5, 44) becomes (15, 46).
            for (int i = 0; i < 10; ++i)
                QTest::keyClick(canvas, Qt::Key_Right);
            QTest::keyClick(canvas, Qt::Key_Down);
            QTest::keyClick(canvas, Qt::Key_Down);
            moved = doc.object(ref);
            // The live preview shows the partner's name there.
            w->tabs->tabBar()->setCurrentIndex(1);
            w->refreshPreview();
            live = w->previewLayout();
            w->tabs->tabBar()->setCurrentIndex(0);
            // Saving copies the document into the template passed to DesignReport and makes the
            // designer's result a saved one. The undo that follows modifies the document again.
            click(toolButton(*w, w->actSave), toolButton(*w, w->actSave)->rect().center());
            // Ctrl+Z: the arrow keys were one step.
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w)) return int(QDialog::Rejected);
            canvas->setFocus();
            // A single undo must take the object back to (5, 44), so the twelve arrow presses
            // count as one step.
            QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
            afterUndo = doc.object(ref);
            worked = true;
            // Closing the modified document asks the queued question, answered no. The window must
            // then be hidden; a window still showing makes the handler return Rejected.
            click(toolButton(*w, w->actClose), toolButton(*w, w->actClose)->rect().center());
            return w->isVisible() ? int(QDialog::Rejected) : w->result();
        };
        // True because the template was saved once, even though the change made after saving was
        // discarded; tpl now holds the saved template.
        const bool saved = DesignReport(nullptr, tpl, sample);
        QVERIFY(worked);
        QVERIFY(saved);
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Question),
                 QStringList{QStringLiteral("报表格式已修改，是否保存？")});
        // The one question is the only prompt of any kind: no error or warning appeared on the
        // way.
        QCOMPARE(prompts->messages().size(), 1);

        QCOMPARE(placed.text, QStringLiteral("[主表.CUSNAME]"));
        QCOMPARE(QPointF(placed.x, placed.y), QPointF(5, 44));
        QCOMPARE(QPointF(moved.x, moved.y), QPointF(15, 46));
        QCOMPARE(QPointF(afterUndo.x, afterUndo.y), QPointF(5, 44));
        // The live preview: page header at 12 mm from the top, 12 mm margin on the left.
        bool inPreview = false;
        for (const DrawItem& it : live.pages.value(0).items)
            if (it.text == kPartner && it.rect == QRectF(27, 58, 40, 6)) inPreview = true;
        QVERIFY(inPreview);

        // What was saved is the moved object, in the 53 mm header; the caller stores it.
        const Band& head = *tpl.band(BandType::PageHeader);
        // The default header of 41 mm plus the twelve 1 mm steps.
        QCOMPARE(head.height, 53.0);
        // The inserted object is appended after the template's own header objects, so it is the
        // last one.
        QCOMPARE(head.objects.last().text, QStringLiteral("[主表.CUSNAME]"));
        QCOMPARE(QPointF(head.objects.last().x, head.objects.last().y), QPointF(15, 46));
        // SaveTemplate serialises the template; storing it under the loaded name makes layoutBill
        // below use it.
        QVERIFY(store.save(name, SaveTemplate(tpl)));
        // No file was written beside the program on the way.
        QCOMPARE(filesUnder(session->program().path()), filesBefore);

        // Lays out the stored bill with the template just saved; any layout error fails with its
        // text.
        Layout layout;
        QVERIFY2(layoutBill(session->dm(), session->dm().company(), BillKind::Outbound, billCode, name,
                            &layout, &error),
                 qPrintable(error));
        QVERIFY2(layout.errors.isEmpty(), qPrintable(layout.errors.join('\n')));
        // The partner must appear exactly once on the first page, and at the new place.
        int atNewPlace = 0;
        for (const DrawItem& it : layout.pages.value(0).items)
            if (it.text == kPartner) {
                QCOMPARE(it.rect, QRectF(27, 58, 40, 6));
                ++atNewPlace;
            }
        QCOMPARE(atNewPlace, 1);
        // The PDF goes into the temporary folder, not the program folder.
        const QString pdf = tmp.filePath(QStringLiteral("designed.pdf"));
        QVERIFY2(RenderPdf(layout, pdf, &error), qPrintable(error));
        const QVector<Word> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        int found = 0;
        for (const Word& w : words)
            if (w.text == kPartner) {
                ++found;
                // Left aligned with the 0.8 mm padding; inside the object's 6 mm height.
                QVERIFY2(std::abs(w.xMin - pt(27.8)) < 1.5, qPrintable(QString::number(w.xMin)));
                // The object spans 58 to 64 mm, about 164.4 to 181.4 pt; the word must fit between
                // these, with half a point of slack.
                QVERIFY2(w.yMin >= pt(58) - 0.5 && w.yMax <= pt(64) + 0.5,
                         qPrintable(QStringLiteral("%1 %2").arg(w.yMin).arg(w.yMax)));
            }
        QCOMPARE(found, 1);
    }

    // Keys only: Tab reaches the objects, Shift+arrows resize, Alt+Down moves into the next band,
    // Ctrl+Z steps back, Esc clears the selection and then closes (unchanged: nothing asked).
    void keyboardOnly() {
        ReportTemplate tpl = smallTemplate();
        // Nothing is saved in this test, so tpl must still equal this copy after the designer
        // returns.
        const ReportTemplate original = tpl;
        prompts->clear();
        // Snapshots joined with "|" and compared as one string at the end.
        QString trail;
        dialogs->on<TfrmReportDesigner>() = [&](TfrmReportDesigner& window) {
            auto* w = &window;
            w->show();
            if (!QTest::qWaitForWindowExposed(w)) return int(QDialog::Rejected);
            DesignDocument& doc = w->document();
            DesignerCanvas* c = w->canvas;
            // Key presses are sent to the canvas; they need an active window and focus.
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w)) return int(QDialog::Rejected);
            c->setFocus();
            // Tab selects the first object, A, shown as 10,5,40,6.
            QTest::keyClick(c, Qt::Key_Tab);
            trail += geometry(doc, c->current()) + QLatin1Char('|');
            // Each Shift+Right widens the object by 1 mm (40 to 42), and Ctrl+Up moves it 0.1 mm
            // up (5 to 4.9).
            QTest::keyClick(c, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(c, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(c, Qt::Key_Up, Qt::ControlModifier);
            trail += geometry(doc, c->current()) + QLatin1Char('|');
            // Alt+Down moves A into the detail band, keeping x, at y 0, after B.
            QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier);
            trail += bandList(doc) + QLatin1Char('|');
            // For the second Esc to close without a question, these three undos must bring the
            // document back to unmodified. That requires the two Shift+Right presses to form a
            // single step. The trail shows A back in the header, first again, at (10, 5).
            w->actUndo->trigger();
            w->actUndo->trigger();
            w->actUndo->trigger();
            trail += bandList(doc) + QLatin1Char('|');
            // The first Esc only empties the selection (0 recorded), and the second closes the
            // window.
            QTest::keyClick(c, Qt::Key_Escape);
            trail += QString::number(c->selection().size());
            QTest::keyClick(c, Qt::Key_Escape);
            // A window still open returns Accepted, which makes the !DesignReport check fail.
            return w->isVisible() ? int(QDialog::Accepted) : w->result();
        };
        QVERIFY(!DesignReport(nullptr, tpl, sample));
        QCOMPARE(trail, QStringLiteral("10,5,40,6|10,4.9,42,6|pageHeader:L(0,10); detailData:B(0,1) A(10,0)|"
                                       "pageHeader:A(10,5) L(0,10); detailData:B(0,1)|0"));
        QCOMPARE(tpl, original);
        QCOMPARE(prompts->messages().size(), 0);
    }

    // The mouse: a drag moves (snapped to half millimetres), the lower edge of a band changes its
    // height, a handle resizes, an object let go over another band moves into it; each is one
    // undo step.
    void mouseEditing() {
        ReportTemplate tpl = smallTemplate();
        prompts->clear();
        QStringList trail;
        dialogs->on<TfrmReportDesigner>() = [&](TfrmReportDesigner& window) {
            auto* w = &window;
            w->show();
            if (!QTest::qWaitForWindowExposed(w)) return int(QDialog::Rejected);
            DesignDocument& doc = w->document();
            DesignerCanvas* c = w->canvas;
            // Canvas pixels per millimetre; every drag distance below is given in millimetres
            // times this.
            const double ppm = c->pixelsPerMm();
            // Press, a move halfway, a move to the end, then release, so the canvas sees motion
            // before the button is let go.
            auto drag = [c](QPointF from, QPointF to) {
                QTest::mousePress(c, Qt::LeftButton, {}, from.toPoint());
                QTest::mouseMove(c, ((from + to) / 2).toPoint());
                QTest::mouseMove(c, to.toPoint());
                QTest::mouseRelease(c, Qt::LeftButton, {}, to.toPoint());
            };
            // A is band 0, object 0.
            const ObjectRef A{0, 0};
            QPointF from = c->objectRect(A).center();
            // Dragging by 10 mm and 2 mm moves A from (10, 5) to (20, 7).
            drag(from, from + QPointF(10 * ppm, 2 * ppm));
            trail << geometry(doc, A);
            const QRectF body = c->bodyRect(0);
            // Dragging the lower edge of the header body 5 mm down makes the band 20 + 5 = 25 mm
            // high.
            drag(QPointF(body.center().x(), body.bottom()),
                 QPointF(body.center().x(), body.bottom() + 5 * ppm));
            trail << QString::number(doc.band(0).height);
            // With A selected, its bottom-right handle is grabbed and dragged 5 mm right and 2 mm
            // down: 40 × 6 becomes 45 × 8.
            c->select({A});
            drag(c->objectRect(A).bottomRight(), c->objectRect(A).bottomRight() + QPointF(5 * ppm, 2 * ppm));
            trail << geometry(doc, A);
            from = c->objectRect(A).center();
            // The centre is released 1 mm below the detail band's top. With height 8 the top would
            // fall 3 mm above the band, so it is kept at y 0, and x stays 20.
            drag(from, QPointF(from.x(), c->bodyRect(1).top() + 1 * ppm));
            trail << bandList(doc);
            trail << QString::number(doc.undoStack().count());
            // Index 0 undoes every step at once, back to the original layout and the unmodified
            // state, so closing asks nothing.
            doc.undoStack().setIndex(0);
            trail << bandList(doc);
            w->actClose->trigger();
            return w->result();
        };
        QVERIFY(!DesignReport(nullptr, tpl, sample));
        QCOMPARE(
            trail,
            (QStringList{QStringLiteral("20,7,40,6"), QStringLiteral("25"), QStringLiteral("20,7,45,8"),
                         QStringLiteral("pageHeader:L(0,10); detailData:B(0,1) A(20,0)"), QStringLiteral("5"),
                         QStringLiteral("pageHeader:A(10,5) L(0,10); detailData:B(0,1)")}));
        QCOMPARE(prompts->messages().size(), 0);
    }

    // A template that would not load again is not saved: the reason names the object. Ctrl+Z in
    // the text box undoes the designer's steps (the whole typed text as one, then the resize made
    // before it), and the designer then closes without asking.
    void brokenExpressionNotSaved() {
        ReportTemplate tpl = smallTemplate();
        const ReportTemplate original = tpl;
        prompts->clear();
        QString typed, undone;
        dialogs->on<TfrmReportDesigner>() = [&](TfrmReportDesigner& window) {
            auto* w = &window;
            w->show();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w)) return int(QDialog::Rejected);
            // Selects A directly, without a click.
            w->canvas->select({ObjectRef{0, 0}});
            // One Shift+Right widens A from 40 to 41 mm, the step that the second undo takes back.
            QTest::keyClick(w->canvas, Qt::Key_Right, Qt::ShiftModifier);
            w->memText->setFocus();
            // Selecting all first makes the typed text replace A's text, which is empty in
            // smallTemplate.
            w->memText->selectAll();
            // The opening bracket is left unclosed. The text reaches the document as it is typed,
            // as the check on typed shows.
            QTest::keyClicks(w->memText, QStringLiteral("[master.CUSNAME"));
            typed = w->document().object({0, 0}).text;
            // Saving is refused, with an error naming the header band and object A; tpl is left as
            // it was.
            w->actSave->trigger();
            // In the text box, Ctrl+Z goes to the designer's own undo: the first press removes the
            // whole typed text as one step and the second the resize. The expected "||10,5,40,6"
            // is an empty text in the document, an empty box and A's original box.
            QTest::keyClick(w->memText, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(w->memText, Qt::Key_Z, Qt::ControlModifier);
            undone = w->document().object({0, 0}).text + QLatin1Char('|') + w->memText->toPlainText() +
                     QLatin1Char('|') + geometry(w->document(), {0, 0});
            w->actClose->trigger();
            // As in keyboardOnly, a window left open returns Accepted so the outer check fails.
            return w->isVisible() ? int(QDialog::Accepted) : w->result();
        };
        QVERIFY(!DesignReport(nullptr, tpl, sample));
        QCOMPARE(typed, QStringLiteral("[master.CUSNAME"));
        QCOMPARE(undone, QStringLiteral("||10,5,40,6"));
        QCOMPARE(tpl, original);
        const QStringList errors = prompts->texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // The reason starts with the band and the object's name.
        QVERIFY2(errors[0].startsWith(QStringLiteral("错误信息：页眉中的对象“A”：")), qPrintable(errors[0]));
        QCOMPARE(prompts->count(ScriptedPrompter::Kind::Question), 0);
    }

    // Group bands ask for their condition (a broken one is refused with the reason); removing a
    // band with objects asks first; a picture comes from the file prompt and a file that is no
    // picture is refused.
    void bandsAndPictures() {
        ReportTemplate tpl = smallTemplate();
        prompts->clear();
        const QString png = tmp.filePath(QStringLiteral("logo.png")),
                      txt = tmp.filePath(QStringLiteral("logo.txt"));
        // A 20 × 10 image, so the inserted picture can be recognised by its width.
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(png));
        QFile f(txt);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a picture") > 0);
        f.close();
        // Two condition inputs in order: the first, left unclosed, is refused with an error and no
        // band is added. The second becomes the group expression.
        prompts->pushInput(QStringLiteral("[从表."));
        prompts->pushInput(QStringLiteral("[从表.SPCODE]"));
        // The first removal question is answered no (three bands stay), the second yes (two
        // remain).
        prompts->pushAnswer(false);
        prompts->pushAnswer(true);
        // The first file prompt gives the text file, refused; the second gives the PNG.
        prompts->pushFile(txt);
        prompts->pushFile(png);
        QStringList trail;
        dialogs->on<TfrmReportDesigner>() = [&](TfrmReportDesigner& window) {
            auto* w = &window;
            w->show();
            DesignDocument& doc = w->document();
            QAction* group = w->findChild<QAction*>(QStringLiteral("actBand_groupHeader"));
            group->trigger();
            // -1: the broken condition added no group band.
            trail << QString::number(doc.bandIndex(BandType::GroupHeader));
            group->trigger();
            const int g = doc.bandIndex(BandType::GroupHeader);
            // The new group band holds the expression and becomes the current band.
            trail << doc.band(g).groupExpression << QString::number(w->canvas->currentBand() == g);
            w->canvas->selectBand(doc.bandIndex(BandType::DetailData));
            w->actRemoveBand->trigger();
            trail << QString::number(doc.bandCount());
            w->actRemoveBand->trigger();
            trail << QString::number(doc.bandCount());
            w->canvas->selectBand(0);
            // The refused file gives a reference with band -1.
            trail << QString::number(w->insertObject(ObjectKind::Image).band);
            const ObjectRef pic = w->insertObject(ObjectKind::Image);
            // The image bytes are stored in the object; decoding them must give the 20 pixel
            // width.
            trail << QString::number(doc.isValid(pic) &&
                                     QImage::fromData(doc.object(pic).image).width() == 20);
            w->actSave->trigger();
            w->actClose->trigger();
            return w->result();
        };
        QVERIFY(DesignReport(nullptr, tpl, sample));
        // -1, expression, current band, 3 bands after the refused removal, 2 after the accepted
        // one, refused picture, accepted picture.
        QCOMPARE(trail, (QStringList{"-1", "[从表.SPCODE]", "1", "3", "2", "-1", "1"}));
        QCOMPARE(prompts->count(ScriptedPrompter::Kind::Question), 2);
        const QStringList errors = prompts->texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors[0].startsWith(QStringLiteral("错误信息：")));
        QCOMPARE(errors[1], QStringLiteral("错误信息：无法识别图片文件“%1”").arg(txt));
        QVERIFY(tpl.band(BandType::GroupHeader));
        QVERIFY(!tpl.band(BandType::DetailData));
        // The picture went into band 0, the page header selected before, as its last object.
        QCOMPARE(tpl.bands[0].objects.last().kind, ObjectKind::Image);
    }

    // Page setup through its window: a change the bands do not fit is refused with the reason and
    // the window stays open; a landscape page is taken.
    void pageSetupWindow() {
        ReportTemplate tpl = smallTemplate();
        prompts->clear();
        QStringList shown;
        dialogs->on<TfrmPageSetup>() = [&](TfrmPageSetup& setup) {
            auto* p = &setup;
            // Margins of 150 + 150 mm leave no printable height on the 297 mm page, so OK is
            // refused with a warning and the window stays open; "1" records that.
            p->spTop->setValue(150);
            p->spBottom->setValue(150);
            p->btnOk->click();
            shown << QString::number(p->isVisible() || p->result() != QDialog::Accepted);
            p->spTop->setValue(10);
            p->spBottom->setValue(10);
            // Back to 10 mm margins and a landscape page, which OK accepts.
            p->rbLandscape->setChecked(true);
            p->btnOk->click();
            return p->result();
        };
        dialogs->on<TfrmReportDesigner>() = [&](TfrmReportDesigner& window) {
            auto* w = &window;
            w->show();
            w->actPageSetup->trigger();
            // Landscape printable width: 297 − 2 × 10 = 277 mm.
            shown << QString::number(w->document().printableWidth());
            w->actSave->trigger();
            w->actClose->trigger();
            return w->result();
        };
        QVERIFY(DesignReport(nullptr, tpl, sample));
        QCOMPARE(shown, (QStringList{QStringLiteral("1"), QStringLiteral("277")}));
        QVERIFY(tpl.page.landscape);
        // The only warning is the one from the refused margins.
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Warn),
                 QStringList{QStringLiteral("页边距过大，纸张上没有可打印的区域")});
    }

    void editCommands() {
        // References by band and position: A and L are the header's objects 0 and 1, B is the
        // detail band's object 0.
        const ObjectRef A{0, 0}, L{0, 1}, B{1, 0};
        using Op = std::function<bool(DesignDocument&)>;
        using Show = std::function<QString(const DesignDocument&)>;
        const Show geomA = [A](const DesignDocument& d) { return geometry(d, A); };
        const Show geomL = [L](const DesignDocument& d) { return geometry(d, L); };
        const Show bands = [](const DesignDocument& d) { return bandList(d); };
        // op applies one edit and returns whether it reports a change; changes is both that
        // expected return and whether one undo step must exist. show renders the state that
        // expected must match.
        struct Case {
            const char* name;
            Op op;
            bool changes;
            Show show;
            QString expected;
        };
        const Case cases[] = {
            {"move", [A](DesignDocument& d) { return d.moveObjects({A}, 2, 1); }, true, geomA, "12,6,40,6"},
            {"move stops at the left and top edges",
             [A](DesignDocument& d) { return d.moveObjects({A}, -20, -20); }, true, geomA, "0,0,40,6"},
            {"move stops at the right edge", [A](DesignDocument& d) { return d.moveObjects({A}, 500, 0); },
             true, geomA, "150,5,40,6"},
            {"move stops at the band's bottom", [A](DesignDocument& d) { return d.moveObjects({A}, 0, 50); },
             true, geomA, "10,14,40,6"},
            {"tenths stay exact and a gesture is one step",
             [A](DesignDocument& d) {
                 // The three 0.1 mm moves share one gesture: x must be exactly 10.3 and the undo
                 // stack must hold one step.
                 const int g = d.newGesture();
                 for (int i = 0; i < 3; ++i)
                     d.moveObjects({A}, 0.1, 0, g);
                 return true;
             },
             true, geomA, "10.3,5,40,6"},
            {"no move at the edge is no step", [B](DesignDocument& d) { return d.moveObjects({B}, -1, 0); },
             false, [B](const DesignDocument& d) { return geometry(d, B); }, "0,1,30,6"},
            {"resize", [A](DesignDocument& d) { return d.resizeObjects({A}, 5, 2); }, true, geomA,
             "10,5,45,8"},
            {"resize keeps 1 mm", [A](DesignDocument& d) { return d.resizeObjects({A}, -50, -50); }, true,
             geomA, "10,5,1,1"},
            {"resize stops at the band's bottom",
             [A](DesignDocument& d) { return d.resizeObjects({A}, 0, 30); }, true, geomA, "10,5,40,15"},
            {"a line stays a line", [L](DesignDocument& d) { return d.resizeObjects({L}, 10, -5); }, true,
             geomL, "0,10,60,0"},
            {"handle dragged past the left edge",
             [A](DesignDocument& d) { return d.setGeometry(A, QRectF(-5, 5, 55, 6)); }, true, geomA,
             "0,5,50,6"},
            {"band height at most the printable height",
             [](DesignDocument& d) { return d.setBandHeight(0, 1000); }, true,
             [](const DesignDocument& d) { return QString::number(d.band(0).height); }, "277"},
            {"band height at least 0.5 mm", [](DesignDocument& d) { return d.setBandHeight(0, 0); }, true,
             [](const DesignDocument& d) { return QString::number(d.band(0).height); }, "0.5"},
            {"text", [A](DesignDocument& d) { return d.setText(A, QStringLiteral("[主表.CUSNAME]")); }, true,
             [A](const DesignDocument& d) { return d.object(A).text; }, "[主表.CUSNAME]"},
            {"into another band, kept inside it",
             [A](DesignDocument& d) { return d.moveToBand(A, 1, 10, 5).band == 1; }, true, bands,
             "pageHeader:L(0,10); detailData:B(0,1) A(10,2)"},
            {"remove two",
             [A, L](DesignDocument& d) {
                 // L appears twice; both objects still go, in a single step, leaving the header
                 // empty.
                 return d.removeObjects({L, A, L});
             },
             true, bands, "pageHeader:; detailData:B(0,1)"},
            {"bands keep the layout order",
             [](DesignDocument& d) { return d.addBand(BandType::ReportTitle, 10) == 0; }, true,
             [](const DesignDocument& d) {
                 QStringList t;
                 for (int b = 0; b < d.bandCount(); ++b)
                     t << bandTypeName(d.band(b).type);
                 return t.join(',');
             },
             "reportTitle,pageHeader,detailData"},
            {"a band type only once",
             [](DesignDocument& d) { return d.addBand(BandType::PageHeader, 10) >= 0; }, false,
             [](const DesignDocument& d) { return QString::number(d.bandCount()); }, "2"},
            {"landscape page",
             [](DesignDocument& d) {
                 PageSetup p;
                 p.landscape = true;
                 return d.setPageSetup(p);
             },
             true, [](const DesignDocument& d) { return QString::number(d.printableWidth()); }, "277"},
            {"page with no room refused",
             [](DesignDocument& d) {
                 PageSetup p;
                 p.marginTop = p.marginBottom = 150;
                 QString e;
                 // Returns false only when the page is refused with exactly this reason; the
                 // printable height stays 277.
                 return d.setPageSetup(p, &e) || e != QStringLiteral("页边距过大，纸张上没有可打印的区域");
             },
             false, [](const DesignDocument& d) { return QString::number(d.printableHeight()); }, "277"},
            {"page too low for a band refused",
             [](DesignDocument& d) {
                 PageSetup p;
                 p.height = 35;
                 QString e;
                 // A 35 mm page leaves 15 mm between the margins, less than the 20 mm header, so
                 // it is refused with a reason naming the header.
                 return d.setPageSetup(p, &e) || !e.contains(QStringLiteral("页眉"));
             },
             false, [](const DesignDocument& d) { return QString::number(d.tpl().page.height); }, "297"},
            {"added object named and kept inside",
             [](DesignDocument& d) {
                 // An object added without a name gets "text1". Its box is kept inside the band: x
                 // 180 becomes 190 − 40 = 150 and y 18 becomes 20 − 6 = 14.
                 return d.addObject(0, textObject({}, 180, 18, 40, 6)) == ObjectRef{0, 2} &&
                        d.object({0, 2}).name == QStringLiteral("text1");
             },
             true,
             [](const DesignDocument& d) {
                 return geometry(d, {0, 2});
             },
             "150,14,40,6"},
        };
        for (const Case& c : cases) {
            // Each case starts from a fresh document, so no case sees another's edits.
            DesignDocument doc(smallTemplate());
            const ReportTemplate before = doc.tpl();
            QVERIFY2(c.op(doc) == c.changes, c.name);
            // On a mismatch the case name and the actual rendering are reported.
            QVERIFY2(c.show(doc) == c.expected, qPrintable(QString::fromUtf8(c.name) + ": " + c.show(doc)));
            QVERIFY2(doc.undoStack().count() == (c.changes ? 1 : 0), c.name);
            QVERIFY2(doc.isModified() == c.changes, c.name);
            // A case with no change has no step to undo or redo.
            if (!c.changes) continue;
            doc.undoStack().undo();
            // Undo must restore the template exactly, not merely the shown part; redo must then
            // give the same rendering again.
            QVERIFY2(doc.tpl() == before, c.name);
            doc.undoStack().redo();
            QVERIFY2(c.show(doc) == c.expected, c.name);
        }
    }

    // Merging: one gesture is one step; two gestures are two; gesture 0 never merges; a run that
    // ends where it began leaves no step.
    void undoSteps() {
        DesignDocument doc(smallTemplate());
        const ObjectRef A{0, 0};
        // Two moves under g1 make one step (x 10 to 12), and the move under g2 makes another (y 5
        // to 6).
        const int g1 = doc.newGesture();
        doc.moveObjects({A}, 1, 0, g1);
        doc.moveObjects({A}, 1, 0, g1);
        const int g2 = doc.newGesture();
        doc.moveObjects({A}, 0, 1, g2);
        // Gesture 0 never merges, so these are two more steps (y 7, then 8), four in all.
        doc.moveObjects({A}, 0, 1, 0);
        doc.moveObjects({A}, 0, 1, 0);
        QCOMPARE(doc.undoStack().count(), 4);
        QCOMPARE(geometry(doc, A), QStringLiteral("12,8,40,6"));
        const int g3 = doc.newGesture();
        // +3 then −3 under g3 ends where it began, so the merged step is dropped and the count
        // stays 4.
        doc.resizeObjects({A}, 3, 0, g3);
        doc.resizeObjects({A}, -3, 0, g3);
        QCOMPARE(doc.undoStack().count(), 4);
        // Undoing the four steps retraces them: the two gesture-0 moves, then g2, then g1's two
        // merged moves.
        for (const char* want : {"12,7,40,6", "12,6,40,6", "12,5,40,6", "10,5,40,6"}) {
            doc.undoStack().undo();
            QCOMPARE(geometry(doc, A), QString::fromLatin1(want));
        }
        // Once every step is undone, the document counts as unmodified again.
        QVERIFY(!doc.isModified());
    }

    void insertionOfCatalogueItems() {
        // A field item whose insertion text is the qualified name; how it is wrapped depends on
        // the text before the cursor.
        const CatalogueItem field{QStringLiteral("BILLCODE"), QStringLiteral("主表.BILLCODE"), {}};
        // The fourth member set to true; the cases show such an item inserts "|format" only after
        // an open field.
        const CatalogueItem format{QStringLiteral("金额"), QStringLiteral("#,##0.00"), {}, true};
        struct Case {
            const CatalogueItem* item;
            const char* before;
            const char* expected;
        };
        // Bracketed in full after plain text, after "[[" or after a closed field. Bare after an
        // open "[" or inside a call started within one. A format item gives "|#,##0.00" after an
        // unclosed field and nothing after plain text.
        const Case cases[] = {
            {&field, "单号：", "[主表.BILLCODE]"},
            {&field, "单号：[", "主表.BILLCODE"},
            {&field, "[SmallToBig(", "主表.BILLCODE"},
            {&field, "[[", "[主表.BILLCODE]"},
            {&field, "[从表.SPNAME] ", "[主表.BILLCODE]"},
            {&format, "[从表.SPMONEY", "|#,##0.00"},
            {&format, "金额：", ""},
        };
        for (const Case& c : cases)
            QCOMPARE(InsertionFor(*c.item, QString::fromUtf8(c.before)), QString::fromUtf8(c.expected));

        // The list holds the sample's fields and those the template uses.
        ReportTemplate t = smallTemplate();
        // MYFIELD exists only in the template, not in the sample, yet the list must still offer
        // it.
        t.bands[0].objects[0].text = QStringLiteral("[主表.MYFIELD]");
        // Group 0 is read as the bill header's fields.
        const QVector<CatalogueGroup> groups = DesignerCatalogue(sample, t);
        QStringList master;
        for (const CatalogueItem& i : groups[0].items)
            master << i.label;
        QVERIFY(master.contains(QStringLiteral("CUSNAME")));
        QVERIFY(master.contains(QStringLiteral("MYFIELD")));
        for (const CatalogueItem& i : groups[0].items)
            if (i.label == QStringLiteral("CUSNAME")) QCOMPARE(i.tip, QStringLiteral("示例：") + kPartner);
    }
};

// Creates the application object that the windows need, and runs every private slot as a test.
QTEST_MAIN(TstDesigner)
#include "tst_designer.moc"
