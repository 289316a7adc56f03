/*
 * Builds the SQL behind the pickers and the readers that turn their rows into Picked values.
 * productList, partnerList and employeeList share masterList. It starts from the class-filtered
 * masterdata list query or a plain ordered select. Then it always adds the table's in-use
 * condition, and a caseless substring search when a search word is given. Product lookups by
 * barcode or typed text, stock quantity, source-bill headers and lines, and recent prices are
 * standalone queries. Each From reader reads columns by name through a FieldReader, trims text and
 * keeps null numbers as nullopt.
 */
#include "data/stores/Pickers.h"

#include "data/stores/MasterData.h"

#include <QStringList>

namespace cl::pickers {

namespace {

const QString kProductColumns = QStringLiteral(
    "SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, SPDW, SPOUTPRICE, SPINPRICE, SPNOTE, INPUTDATE, "
    "LASTDATE, SPSTATE, IMCODE");
const QString kPartnerColumns = QStringLiteral(
    "CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSEMAIL, CUSURL, CUSFAX, CUSNOTE, CUSBANK, CUSACCNO, "
    "CUSTAXNO, CUSSTATE, INPUTDATE, LASTDATE, CUSMAN, IMCODE");
const QString kEmployeeColumns = QStringLiteral(
    "EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPINDATE, EMPNOTE, EMPSTATE, INPUTDATE, LASTDATE, "
    "IMCODE");

// One of the master-data lists of the pickers.
struct Master {
    // A reference to one of the file-scope column lists above, which outlive every Master built in
    // this file.
    const QString& columns;
    QString table;
    QString classTable;
    QString order;
    QString activeCondition;
    QStringList searchColumns;
};

// The word anywhere in any of the columns, whatever the case of its letters: a code typed
// "s0000" finds "S00001" as the pinyin initials always did.
void addSearch(db::Select& q, const QStringList& columns, const QString& word) {
    // Text that db::searchable refuses yields a 1=0 condition, so the query returns no rows
    // instead of every row.
    if (!db::searchable(word)) {
        q.where(QStringLiteral("1=0"));
        return;
    }
    QStringList any;
    for (const QString& c : columns)
        any << db::caselessLike(c, QStringLiteral("sKey"));
    // All columns share the single sKey parameter, bound once to the contains pattern, and any one
    // column matching is enough.
    q.whereAny(any, {{QStringLiteral("sKey"), containsPattern(word)}});
}

// A Class filter with classId 0 falls to the plain branch and lists every class. The page is built
// with a null fields pointer because pickers use their own search columns. The in-use condition is
// added in both branches. A Search filter with a blank word lists all active rows, while
// productsMatchingTyped, which calls addSearch directly, gets none.
db::Select masterList(db::Connection& conn, const Master& m, const PickerFilter& filter) {
    db::Select q;
    if (filter.kind == PickerFilter::Class && filter.classId != 0) {
        const masterdata::ListPage page{m.columns, m.table, m.classTable, m.order, nullptr};
        q = masterdata::listQuery(conn, page, ListCondition::ofClass(filter.classId));
    } else {
        q = db::Select(m.columns, m.table);
        q.orderBy(m.order);
    }
    q.where(m.activeCondition);
    if (filter.kind == PickerFilter::Search && !filter.word.trimmed().isEmpty())
        addSearch(q, m.searchColumns, filter.word);
    return q;
}

// A null or invalid cell gives nullopt instead of a converted value, so an empty price or quantity
// stays distinguishable from zero.
std::optional<Decimal> decimalOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return Decimal::fromVariant(v);
}

// Trims the value, so fixed-width CHAR padding does not reach the picker; a null column gives an
// empty string.
QString textOf(const FieldReader& field, const char* name) {
    return field(QLatin1String(name)).toString().trimmed();
}

} // namespace

db::Select productList(db::Connection& conn, const PickerFilter& filter) {
    static const QStringList search = {"SPCODE", "SPNAME",   "SPKG",    "SPSN",
                                       "SPNOTE", "SPPINPAI", "SPCOLOR", "IMCODE"};
    const Master m{kProductColumns,
                   QStringLiteral("ZLSPINFO"),
                   QStringLiteral("ZlSpClass"),
                   QStringLiteral("SPCODE ASC"),
                   QStringLiteral("SPSTATE = TRUE"),
                   search};
    return masterList(conn, m, filter);
}

// An unsearchable barcode gives 1=0 and no rows. Otherwise the trimmed barcode must equal SPSN
// whatever the letter case, among in-use products only.
db::Select productsWithBarcode(const QString& barcode) {
    db::Select q(kProductColumns, QStringLiteral("ZLSPINFO"));
    q.where(QStringLiteral("SPSTATE = TRUE"));
    // No index serves the barcode, so ignoring case costs no index.
    if (db::searchable(barcode))
        q.where(db::caselessEquals(QStringLiteral("SPSN"), QStringLiteral("sSN")),
                {{QStringLiteral("sSN"), barcode.trimmed()}});
    else
        q.where(QStringLiteral("1=0"));
    q.orderBy(QStringLiteral("SPCODE ASC"));
    return q;
}

db::Select productsMatchingTyped(const QString& typed) {
    db::Select q(kProductColumns, QStringLiteral("ZLSPINFO"));
    q.where(QStringLiteral("SPSTATE = TRUE"));
    addSearch(q, {"SPNAME", "SPSN", "SPPINPAI", "SPNOTE", "SPKG", "SPCODE", "IMCODE"}, typed);
    q.orderBy(QStringLiteral("SPCODE ASC"));
    return q;
}

db::Select partnerList(db::Connection& conn, const PickerFilter& filter) {
    const Master m{kPartnerColumns,
                   QStringLiteral("ZLCUSTOM"),
                   QStringLiteral("ZlCustomClass"),
                   QStringLiteral("CUSCODE ASC"),
                   QStringLiteral("CUSSTATE = TRUE"),
                   {"CUSCODE", "CUSNAME", "CUSMAN", "CUSPHONE", "CUSADDR", "IMCODE"}};
    return masterList(conn, m, filter);
}

db::Select employeeList(db::Connection& conn, const PickerFilter& filter) {
    const Master m{kEmployeeColumns,
                   QStringLiteral("ZLEMPLOYEE"),
                   QStringLiteral("ZlEmployeeClass"),
                   QStringLiteral("EMPCODE ASC"),
                   QStringLiteral("EMPSTATE = TRUE"),
                   {"EMPCODE", "EMPNAME", "EMPPHONE", "EMPADDR", "IMCODE"}};
    return masterList(conn, m, filter);
}

// Both keys are trimmed before binding. The result is nullopt when the product has no row in that
// warehouse, and also when the row's SPQTY is null.
std::optional<Decimal> stockQuantity(db::Connection& conn, const QString& ckName, const QString& spCode) {
    const db::RowSet rs = db::Query::select(
        conn, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :sName AND SPCODE = :sCode"),
        {{QStringLiteral("sName"), ckName.trimmed()}, {QStringLiteral("sCode"), spCode.trimmed()}});
    if (rs.rows.isEmpty()) return std::nullopt;
    return decimalOf(rs.rows.first().value(0));
}

// The date range is inclusive at both ends through BETWEEN. Headers come oldest first, and those
// on the same day come in bill-code order.
db::Select sourceBillHeaders(const QString& billType, const QDate& from, const QDate& to) {
    db::Select q(QStringLiteral("BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSMAN, "
                                "BILLMONEY, BILLQTY, DBILLCODE, BILLNOTE, INPUTDATE, LASTDATE, SHMAN, "
                                "MONEYTYPE, MYBILLCODE, CKNAME"),
                 QStringLiteral("BUSBILL"));
    q.where(QStringLiteral("BILLTYPE = :sType"), {{QStringLiteral("sType"), billType.trimmed()}});
    q.where(QStringLiteral("DDATE BETWEEN :dt1 AND :dt2"),
            {{QStringLiteral("dt1"), from}, {QStringLiteral("dt2"), to}});
    q.orderBy(QStringLiteral("DDATE ASC, BILLCODE ASC"));
    return q;
}

// SH orders the lines as they were entered on the bill.
db::Select sourceBillLines(const QString& billCode) {
    db::Select q(QStringLiteral("SPCODE, SPNAME, SPKG, SPPINPAI, SPCOLOR, SPDW, SPSN, SPQTY, SPPRICE, JK, "
                                "JKPRICE, SPMONEY, SPNOTE, SPINPRICE"),
                 QStringLiteral("BUSBILL_2"));
    q.where(QStringLiteral("BILLCODE = :sBillCode"), {{QStringLiteral("sBillCode"), billCode}});
    q.orderBy(QStringLiteral("SH ASC"));
    return q;
}

// The join yields one row per matching bill line, so a product on two lines of one bill appears
// twice. The newest bill comes first, with ties broken by bill code descending and then by line
// order.
db::Select recentPrices(const QString& billType, const QString& spCode, const QString& cusCode,
                        const QDate& from, const QDate& to) {
    db::Select q(QStringLiteral("a.BILLCODE, a.DDATE, a.BILLMAN, b.SPPRICE"),
                 QStringLiteral("BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE"));
    q.where(QStringLiteral("a.BILLTYPE = :sType"), {{QStringLiteral("sType"), billType.trimmed()}});
    q.where(QStringLiteral("b.SPCODE = :sSpCode"), {{QStringLiteral("sSpCode"), spCode}});
    q.where(QStringLiteral("a.CUSCODE = :sCusCode"), {{QStringLiteral("sCusCode"), cusCode}});
    q.where(QStringLiteral("a.DDATE BETWEEN :dt1 AND :dt2"),
            {{QStringLiteral("dt1"), from}, {QStringLiteral("dt2"), to}});
    q.orderBy(QStringLiteral("a.DDATE DESC, a.BILLCODE DESC, b.SH ASC"));
    return q;
}

PickedProduct PickedProduct::from(const FieldReader& field) {
    PickedProduct p;
    p.code = textOf(field, "SPCODE");
    p.name = textOf(field, "SPNAME");
    p.model = textOf(field, "SPKG");
    p.unit = textOf(field, "SPDW");
    p.barcode = textOf(field, "SPSN");
    p.brand = textOf(field, "SPPINPAI");
    p.color = textOf(field, "SPCOLOR");
    p.note = textOf(field, "SPNOTE");
    p.outPrice = decimalOf(field(QStringLiteral("SPOUTPRICE")));
    p.inPrice = decimalOf(field(QStringLiteral("SPINPRICE")));
    return p;
}

// Each row is read through a lambda over index r; From calls it immediately, so the captured index
// is the current one.
QVector<PickedProduct> readProducts(db::Connection& conn, const db::Select& query) {
    const db::RowSet rs = db::Query::select(conn, query.sql(), query.params());
    QVector<PickedProduct> out;
    out.reserve(rs.rows.size());
    for (int r = 0; r < rs.rows.size(); ++r)
        out.append(PickedProduct::from([&](const QString& f) { return rs.value(r, f); }));
    return out;
}

// The brace order must follow the member order of PickedPartner: code, name, address, phone,
// contact.
PickedPartner PickedPartner::from(const FieldReader& field) {
    return {textOf(field, "CUSCODE"), textOf(field, "CUSNAME"), textOf(field, "CUSADDR"),
            textOf(field, "CUSPHONE"), textOf(field, "CUSMAN")};
}

PickedEmployee PickedEmployee::from(const FieldReader& field) {
    return {textOf(field, "EMPCODE"), textOf(field, "EMPNAME")};
}

PickedBillLine PickedBillLine::from(const FieldReader& field) {
    PickedBillLine l;
    l.code = textOf(field, "SPCODE");
    l.name = textOf(field, "SPNAME");
    l.model = textOf(field, "SPKG");
    l.unit = textOf(field, "SPDW");
    l.barcode = textOf(field, "SPSN");
    l.brand = textOf(field, "SPPINPAI");
    l.color = textOf(field, "SPCOLOR");
    l.note = textOf(field, "SPNOTE");
    l.price = decimalOf(field(QStringLiteral("SPPRICE")));
    l.qty = decimalOf(field(QStringLiteral("SPQTY")));
    l.discount = decimalOf(field(QStringLiteral("JK")));
    l.discountPrice = decimalOf(field(QStringLiteral("JKPRICE")));
    l.money = decimalOf(field(QStringLiteral("SPMONEY")));
    l.inPrice = decimalOf(field(QStringLiteral("SPINPRICE")));
    return l;
}

// Chops trailing zeros, then a bare trailing point. For example, "2.500" becomes "2.5" and "3.00"
// becomes "3". "-0.00" becomes "-0", which the last step turns into "0".
QString plainDecimal(Decimal value) {
    QString s = value.toString();
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

} // namespace cl::pickers
