// The bill window's rules without the window: the button table through a whole working session
// of each mode, rights on top of it, the cells a product puts into a line of each kind, and the
// lines handed to the store.
#include "app/bills/BillFormState.h"
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"
#include "core/SysSet.h"
#include "data/bills/BillFormData.h"

#include <QtTest/QTest>

// Tests the bill window's rules as plain functions on a BillFormState and on line tables, with no
// window and no database. Mode changes, saves, audits and 新建 are replayed step by step against the
// expected button flags. Snapshots taken before and after an edit decide whether there is unsaved
// work. productCells and storedLines are checked cell by cell for each bill kind. The metatype
// declarations let QTest carry BillRights and BillButtons as data columns.
Q_DECLARE_METATYPE(cl::billform::BillRights)
Q_DECLARE_METATYPE(cl::billform::BillButtons)

using namespace cl;
using namespace cl::billform;

namespace {

using CellMap = QMap<int, QString>;

// Builds the failure text from the four flags, so a mismatch shows which of add, save, audit and
// grid differed at that step.
QString str(const BillButtons& b) {
    return QStringLiteral("add=%1 save=%2 audit=%3 grid=%4").arg(b.add).arg(b.save).arg(b.audit).arg(b.grid);
}

// The parse result is dereferenced without a check, so this helper is only given literals that
// parse.
Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

class TestBillState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonTable_data();
    void buttonTable();
    void unsavedWork_data();
    void unsavedWork();
    void productCellsByKind_data();
    void productCellsByKind();
    void storedLinesTakeFilledRowsOnly();
};

// Each row: the rights, then a sequence of steps with the buttons expected after each
// ("n" AddRecord, "e" EditRecord, "v" ViewRecord, "s" saved, "a" audited, "N" 新建).
void TestBillState::buttonTable_data() {
    QTest::addColumn<BillRights>("rights");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QVector<BillButtons>>("expected");
    // Default rights; every row using them expects the audit button on, so nothing is denied here.
    const BillRights all;
    // The braces follow the field order add, save, audit, as the names of the rows that use them
    // show.
    const BillRights noAudit{true, true, false};
    const BillRights noAdd{false, true, true};
    // add, save, audit, grid
    QTest::newRow("new: save, audit, 新建 restores the audit button")
        << all << "nsaN"
        << QVector<BillButtons>{{false, true, true, true},
                                {true, false, true, false},
                                {true, false, false, false},
                                {false, true, true, true}};
    // With audit denied, audit stays off at every step, and 新建 after the save brings it back only
    // as far as the rights allow.
    QTest::newRow("new without audit right: 新建 keeps audit off")
        << noAudit << "nsN"
        << QVector<BillButtons>{
               {false, true, false, true}, {true, false, false, false}, {false, true, false, true}};
    // An edit starts like a new bill, but its save leaves add off, because only a save in New mode
    // offers 新建. The audit then clears audit as well, leaving every flag off.
    QTest::newRow("edit: save never enables 新建")
        << all << "esa"
        << QVector<BillButtons>{
               {false, true, true, true}, {false, false, true, false}, {false, false, false, false}};
    // View keeps only the grid on, so it shows the lines with save and audit both off.
    QTest::newRow("view: nothing to save") << all << "v" << QVector<BillButtons>{{false, false, false, true}};
    // The save that would otherwise turn add on leaves it off when the add right is missing.
    QTest::newRow("new without 新建 right: a save leaves it off")
        << noAdd << "ns" << QVector<BillButtons>{{false, true, true, true}, {false, false, true, false}};
}

// Replays the steps one character at a time and checks the buttons after each one, so steps and
// expected must have the same length. A character with no case changes nothing, but its check
// still runs.
void TestBillState::buttonTable() {
    QFETCH(BillRights, rights);
    QFETCH(QString, steps);
    QFETCH(QVector<BillButtons>, expected);
    BillFormState s;
    s.rights = rights;
    for (int i = 0; i < steps.size(); ++i) {
        switch (steps[i].toLatin1()) {
        case 'n':
            enterMode(s, BillMode::New);
            break;
        case 'e':
            enterMode(s, BillMode::Edit);
            break;
        case 'v':
            enterMode(s, BillMode::View);
            break;
        case 's':
            billSaved(s);
            break;
        case 'a':
            billAudited(s);
            break;
        case 'N':
            startNewBill(s);
            break;
        }
        // The message gives the step index and the flags actually reached, which makes a wrong
        // transition easy to find in a long sequence.
        QVERIFY2(s.buttons == expected[i],
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(str(s.buttons))));
    }
}

// Each row: the window's state, then what happened to the bill after it was started or loaded
// ("type" a quantity typed, "back" typed and put back as it was, "note" the header changed,
// "same" a quantity typed again as the same value in another form, "none" nothing).
void TestBillState::unsavedWork_data() {
    // state picks the mode and what was done before the snapshot. change is what is typed after
    // it. unsaved is the expected answer.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("unsaved");
    // A new bill with nothing typed has nothing to lose, so closing the window must not ask.
    QTest::newRow("new, nothing typed") << "new" << "none" << false;
    QTest::newRow("new, a line typed") << "new" << "type" << true;
    QTest::newRow("new, the header changed") << "new" << "note" << true;
    // Typing 3 and then 2 again counts as unchanged, so the comparison is by content and not by
    // whether any key was pressed.
    QTest::newRow("edit, typed and put back") << "edit" << "back" << false;
    // Typing 2.00 over 2 is unchanged too, so quantity cells are compared as numbers and not as
    // text.
    QTest::newRow("edit, 2 typed as 2.00") << "edit" << "same" << false;
    QTest::newRow("edit, a quantity changed") << "edit" << "type" << true;
    // After a save, an audit, in View, or without the save right, a typed change never counts as
    // unsaved work.
    QTest::newRow("saved") << "saved" << "type" << false;
    QTest::newRow("audited") << "audited" << "type" << false;
    QTest::newRow("viewed") << "view" << "type" << false;
    QTest::newRow("without the save right") << "nosave" << "type" << false;
}

void TestBillState::unsavedWork() {
    QFETCH(QString, state);
    QFETCH(QString, change);
    QFETCH(bool, unsaved);
    // The outbound layout provides the column count, the quantity column and the number columns
    // used below.
    const BillLinesLayout layout = BillLinesLayout::forKind(BillKind::Outbound);
    // Five rows. The layout's number columns are passed to the lines, and the "same" row expects 2
    // and 2.00 to compare equal in them.
    BillLines lines(int(layout.columns.size()), 5, layout.numberColumns());
    // The header is part of the snapshot, so a changed note counts just as a typed line does.
    QVariantMap header{{"BILLNOTE", QString()}, {"BILLQTY", QVariant::fromValue(Decimal())}};
    // Every state except new starts from a loaded line, P1 with quantity 2, so "back" and "same"
    // have a value to return to.
    if (state != "new") {
        lines.setCell(0, 1, "P1");
        lines.setCell(0, 2, QStringLiteral("商品1"));
        lines.setCell(0, layout.quantityColumn, "2");
    }
    BillFormState s;
    if (state == "nosave") s.rights.save = false;
    // nosave, saved and audited all run in Edit mode; they differ only in the rights and in the
    // steps that follow.
    enterMode(s, state == "new" ? BillMode::New : state == "view" ? BillMode::View : BillMode::Edit);
    if (state == "saved" || state == "audited") billSaved(s);
    if (state == "audited") billAudited(s);
    // The kept snapshot is taken after the mode steps and before any change, standing for the bill
    // as it was started or loaded.
    const BillSnapshot kept = snapshotOf(header, lines);
    // "back" types 3 first and then restores 2, so the line really was edited before it returned
    // to its loaded value.
    if (change == "type" || change == "back") lines.setCell(0, layout.quantityColumn, "3");
    if (change == "back") lines.setCell(0, layout.quantityColumn, "2");
    if (change == "same") lines.setCell(0, layout.quantityColumn, "2.00");
    if (change == "note") header["BILLNOTE"] = QStringLiteral("急");
    QCOMPARE(hasUnsavedWork(s, kept, snapshotOf(header, lines)), unsaved);
    // These checks on rightsFromDenied do not depend on the row. With BTNSH and mmDel in the
    // denied list, audit is off and save stays on.
    QCOMPARE(rightsFromDenied({"BTNSH", "mmDel"}).audit, false);
    QCOMPARE(rightsFromDenied({"BTNSH", "mmDel"}).save, true);
}

// Every expected value follows from the product below: out price 12.5, purchase price 8, and stock
// amounts 3 and 6.25. With the stock setting on, outbound price and cost take 6.25; a barcode scan
// keeps 12.5. Inbound uses 8 for both price and cost. Transfer has no discount column, so its note
// moves to 11. Stock-take puts the first stock amount, 3, in column 8 and leaves 9 and 10 empty.
// The cells hold plain numbers such as 12.5, not text in the 0.00 format.
void TestBillState::productCellsByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<bool>("priceFromStock");
    QTest::addColumn<CellMap>("expected"); // columns 8 and up
    using M = QMap<int, QString>;
    QTest::newRow("outbound, preset price")
        << int(BillKind::Outbound) << false << false
        << M{{8, "12.5"}, {9, "1"}, {10, "1"}, {11, "12.5"}, {13, "备注"}, {14, "6.25"}};
    QTest::newRow("outbound, stock cost")
        << int(BillKind::Outbound) << false << true
        << M{{8, "6.25"}, {9, "1"}, {10, "1"}, {11, "6.25"}, {13, "备注"}, {14, "6.25"}};
    QTest::newRow("outbound scan ignores the setting")
        << int(BillKind::Outbound) << true << true
        << M{{8, "12.5"}, {9, "1"}, {10, "1"}, {11, "12.5"}, {13, "备注"}, {14, "6.25"}};
    QTest::newRow("inbound, preset price")
        << int(BillKind::Inbound) << false << false
        << M{{8, "8"}, {9, "1"}, {10, "1"}, {11, "8"}, {13, "备注"}, {14, "8"}};
    QTest::newRow("transfer, stock cost")
        << int(BillKind::Transfer) << false << true << M{{8, "6.25"}, {9, "1"}, {11, "备注"}};
    QTest::newRow("stock-take") << int(BillKind::StockTake) << false << false
                                << M{{8, "3"}, {9, ""}, {10, ""}, {11, "备注"}};
}

// Columns 1 and 7 are checked for every kind. Columns from 8 up are compared as a whole map, so an
// extra or a missing cell fails as surely as a wrong one.
void TestBillState::productCellsByKind() {
    QFETCH(int, kind);
    QFETCH(bool, scanned);
    QFETCH(bool, priceFromStock);
    QFETCH(CellMap, expected);
    PickedProduct p;
    p.code = "P1";
    p.name = "商品";
    p.model = "K";
    p.unit = "个";
    p.barcode = "690";
    p.brand = "B";
    p.color = "红";
    p.note = "备注";
    p.outPrice = dec("12.5");
    p.inPrice = dec("8");
    // Both the outbound and the inbound price setting follow the row's flag, so each row tests the
    // setting that belongs to its kind.
    SysSettings s;
    s.priceSet = "0.00";
    s.countSet = "0.00";
    s.iOutPriceInCos = priceFromStock;
    s.iInPriceInCos = priceFromStock;
    const QMap<int, QString> cells = productCells(BillKind(kind), p, StockAmounts{dec("3"), dec("6.25")}, s,
                                                  scanned ? ProductSource::Barcode : ProductSource::Picker);
    QCOMPARE(cells.value(1), QString("P1"));
    QCOMPARE(cells.value(7), QString("红"));
    QMap<int, QString> rest;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key() >= 8) rest.insert(it.key(), it.value());
    QCOMPARE(rest, expected);
}

// Column 0 holds the line number, 9 the quantity, 12 the amount and 14 the cost.
void TestBillState::storedLinesTakeFilledRowsOnly() {
    // Rows 1 and 4 hold lines (numbered 2 and 9 after a deletion), row 2 has a code but no
    // amount and is not stored; row 4 has no cost snapshot (a product without purchase price).
    BillLines lines(15, 6, BillLinesLayout::forKind(BillKind::Inbound).numberColumns());
    lines.setRow(1, {"2", "A", "甲", "", "", "", "", "", "10", "3", "0.8", "8.00", "24.00", "n", "5"});
    // This row has a code and a price but an empty amount column, so storedLines leaves it out.
    lines.setRow(2, {"3", "B", "乙", "", "", "", "", "", "1", "1", "1", "1", "", "", ""});
    // The code " C " is stored trimmed as "C", and the empty cost cell gives a default Decimal.
    lines.setRow(4, {"9", " C ", "丙", "", "", "", "", "", "2", "2", "1", "2", "4", "", ""});
    const QVector<bills::BillLine> out = storedLines(BillKind::Inbound, lines);
    // Only rows 1 and 4 are stored, and each keeps the number from its own column 0 (2 and 9), not
    // its position.
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0].sh, 2);
    QCOMPARE(out[0].spMoney, dec("24"));
    QCOMPARE(out[0].spInMoney, dec("15"));
    QCOMPARE(out[1].sh, 9);
    QCOMPARE(out[1].spCode, QString("C"));
    QCOMPARE(out[1].spInPrice, Decimal());

    // A number cell that is not a number is refused with the line and column named.
    lines.setCell(1, 9, "3x");
    try {
        storedLines(BillKind::Inbound, lines);
        // Reached only if storedLines returns normally.
        QFAIL("a malformed quantity was accepted");
    } catch (const DecimalError& e) {
        QVERIFY2(e.message().contains("第2行") && e.message().contains("3x"), qPrintable(e.message()));
    }

    // Stock-take: book and counted quantities travel as the line table's own columns.
    BillLines pd(12, 2, BillLinesLayout::forKind(BillKind::StockTake).numberColumns());
    // Column 8 is the book quantity (10), 9 the counted one (8) and 10 their difference (-2),
    // which becomes the line quantity.
    pd.setRow(0, {"1", "A", "甲", "", "", "", "", "", "10", "8", "-2", ""});
    const QVector<bills::BillLine> take = storedLines(BillKind::StockTake, pd);
    QCOMPARE(take.size(), 1);
    QCOMPARE(take[0].spQty, dec("-2"));
    QCOMPARE(take[0].extra.value("SPSYSQTY").value<Decimal>(), dec("10"));
    QCOMPARE(take[0].extra.value("SPPDQTY").value<Decimal>(), dec("8"));
}

// No application object is created, since nothing in these tests makes a widget.
QTEST_APPLESS_MAIN(TestBillState)
#include "tst_billstate.moc"
