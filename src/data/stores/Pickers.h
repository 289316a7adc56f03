#pragma once
// The statements of the pickers that the bill windows open (products, partners, employees, source
// bills, recent prices) and the records they hand back, without widgets.
//
// Search words are bound, never spliced: a word is trimmed and sought anywhere in the column
// (LIKE '%word%') without regard to the case of its letters, and every character of it counts
// literally, "%", "_" and quotes included (the pattern escapes them with '\').
#include "core/Decimal.h"
#include "data/driver/FbDatabase.h"
#include "data/driver/SelectQuery.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace cl::pickers {

// ------------------------------------------------------------------ search words

// Search words match literally: see db::containsPattern and db::LikeEscapeClause.
using db::containsPattern;
using db::LikeEscapeClause;

// What narrows a master-data picker: every active record (also the class tree's root), the
// active records of one class and all its sub-classes, or the active records where the search
// word occurs in one of the picker's search columns (whatever class is selected). A blank
// search word lists every active record.
struct PickerFilter {
    enum Kind { All, Class, Search };
    Kind kind = All;
    int classId = 0; // Class; 0 (the root) lists every active record
    QString word;    // Search

    static PickerFilter all() { return {}; }
    static PickerFilter ofClass(int id) { return {Class, id, {}}; }
    static PickerFilter search(const QString& w) { return {Search, 0, w}; }
};

// ------------------------------------------------------------------ lists

// Active products (SPSTATE true), ordered by code, with the columns of the product picker in
// its order: SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, SPDW, SPOUTPRICE, SPINPRICE, SPNOTE,
// INPUTDATE, LASTDATE, SPSTATE, IMCODE. Search columns: code, name, model, barcode, pinyin
// initials, remark, brand, colour.
db::Select productList(db::Connection& conn, const PickerFilter& filter);
// Active products whose barcode is the trimmed `barcode`, its letters in either case (a scan into
// a bill).
db::Select productsWithBarcode(const QString& barcode);
// Active products matching what was typed into a bill line's code cell: the trimmed text
// anywhere in the pinyin initials, name, barcode, brand, remark, model or code.
db::Select productsMatchingTyped(const QString& typed);

// Active partners (CUSSTATE true), ordered by code: CUSCODE, CUSNAME, CUSADDR, CUSPHONE,
// CUSEMAIL, CUSURL, CUSFAX, CUSNOTE, CUSBANK, CUSACCNO, CUSTAXNO, CUSSTATE, INPUTDATE, LASTDATE,
// CUSMAN, IMCODE. Search columns: code, name, contact, phone, address, pinyin initials.
db::Select partnerList(db::Connection& conn, const PickerFilter& filter);

// Employees in service (EMPSTATE true), ordered by code: EMPCODE, EMPNAME, EMPSEX, EMPPHONE,
// EMPADDR, EMPINDATE, EMPNOTE, EMPSTATE, INPUTDATE, LASTDATE, IMCODE. Search columns: code,
// name, phone, address, pinyin initials.
db::Select employeeList(db::Connection& conn, const PickerFilter& filter);

// The stock quantity of a product in a warehouse (both trimmed); nullopt when there is no
// stock row (or its quantity is empty).
std::optional<Decimal> stockQuantity(db::Connection& conn, const QString& ckName, const QString& spCode);

// Outbound ("CK") or inbound ("RK") bill headers dated from `from` to `to` (both included),
// audited or not, ordered by date and number: BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME,
// CUSADDR, CUSPHONE, CUSMAN, BILLMONEY, BILLQTY, DBILLCODE, BILLNOTE, INPUTDATE, LASTDATE, SHMAN,
// MONEYTYPE, MYBILLCODE, CKNAME.
db::Select sourceBillHeaders(const QString& billType, const QDate& from, const QDate& to);
// The lines of one of them in line order: SPCODE, SPNAME, SPKG, SPPINPAI, SPCOLOR, SPDW, SPSN,
// SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPNOTE, then SPINPRICE (which the picker hides).
db::Select sourceBillLines(const QString& billCode);

// Prices of a product on the bills of one kind ("CK" or "RK") with one partner, dated from
// `from` to `to`, audited or not, newest first: BILLCODE, DDATE, BILLMAN, SPPRICE.
db::Select recentPrices(const QString& billType, const QString& spCode, const QString& cusCode,
                        const QDate& from, const QDate& to);

// ------------------------------------------------------------------ picked records

// A row's value by field name (a grid row or a fetched row).
using FieldReader = std::function<QVariant(const QString& field)>;

// A product as the bill windows copy it into a line. Texts are trimmed; a price is empty when
// the product has none.
struct PickedProduct {
    QString code, name, model, unit, barcode, brand, color,
        note;                                 // SPCODE SPNAME SPKG SPDW SPSN SPPINPAI SPCOLOR SPNOTE
    std::optional<Decimal> outPrice, inPrice; // SPOUTPRICE SPINPRICE
    static PickedProduct from(const FieldReader& field);
};
// Every row of a product statement (productList, productsWithBarcode, ...). Throws DbError.
QVector<PickedProduct> readProducts(db::Connection& conn, const db::Select& query);

// A business partner as a bill header takes it (trimmed).
struct PickedPartner {
    QString code, name, addr, phone, man; // CUSCODE CUSNAME CUSADDR CUSPHONE CUSMAN
    static PickedPartner from(const FieldReader& field);
};

// An employee (trimmed).
struct PickedEmployee {
    QString code, name; // EMPCODE EMPNAME
    static PickedEmployee from(const FieldReader& field);
};

// A line of a source bill as the copying bill takes it. Texts trimmed; numbers empty when
// stored empty.
struct PickedBillLine {
    QString code, name, model, unit, barcode, brand, color, note;
    std::optional<Decimal> price, qty, discount, discountPrice, money,
        inPrice; // SPPRICE SPQTY JK JKPRICE SPMONEY SPINPRICE
    static PickedBillLine from(const FieldReader& field);
};

// A decimal as plain text: no trailing zeros ("12.5", "3", "-0.0001").
QString plainDecimal(Decimal value);

} // namespace cl::pickers
