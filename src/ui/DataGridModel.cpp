/*
 * Holds a query result as fetched rows plus m_order, which maps each shown row to a fetched row;
 * sorting only rearranges m_order, while check marks live in m_checked per fetched row, so they
 * stay with their record through every sort. setRowSet opens a result and keeps a RowSource for
 * the rest; fetchMore reads one batch while views scroll, and fetchAll reads everything before a
 * sort. Each column's number rule and format are resolved once into m_formats, which formatValue
 * uses for cells and footers alike. Footers are computed lazily: from the held rows once the
 * source is exhausted, otherwise from the TotalsSource callback.
 */
#include "ui/DataGridModel.h"

#include "core/Prompter.h"

#include <QBrush>
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>
#include <optional>

namespace cl {

namespace {

// The type id is looked up once and cached in a function-local static, so each isDecimal call is a
// single integer compare.
int decimalTypeId() {
    static const int id = qMetaTypeId<Decimal>();
    return id;
}

bool isDecimal(const QVariant& v) {
    return v.userType() == decimalTypeId();
}

// Bool is not counted here; buildKeys adds booleans itself so that a boolean column still sorts by
// 0/1.
bool isInteger(const QVariant& v) {
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& v) {
    return v.userType() == QMetaType::Double || v.userType() == QMetaType::Float;
}

bool isNumber(const QVariant& v) {
    return isDecimal(v) || isInteger(v) || isReal(v);
}

// How a column's numbers are shown: its kind's rule, and a format set on a column of no kind
// shows that many places, as amounts do.
NumberKind numberKindOf(GridValueKind kind, bool formatted) {
    switch (kind) {
    case GridValueKind::Price:
        return NumberKind::Price;
    case GridValueKind::Quantity:
        return NumberKind::Quantity;
    case GridValueKind::Money:
        return NumberKind::Amount;
    default:
        // Any other kind falls through: a column with a display format shows its numbers as
        // amounts with the format's places, one without shows them plain.
        return formatted ? NumberKind::Amount : NumberKind::Plain;
    }
}

// The exact decimal of a number the grid holds; nullopt for other values, for integers beyond
// the decimal range and for floats (they show as they are).
std::optional<Decimal> exactNumber(const QVariant& v) {
    if (isDecimal(v)) return v.value<Decimal>();
    if (!isInteger(v)) return std::nullopt;
    const qlonglong n = v.toLongLong();
    // An integer becomes a Decimal only while n times Decimal::Scale fits in qint64; beyond that
    // the result is nullopt, and formatValue then shows the integer through toString.
    if (qAbs(n) > std::numeric_limits<qint64>::max() / Decimal::Scale) return std::nullopt;
    return Decimal::fromInt(n);
}

// Milliseconds on one scale for dates, times of day and time stamps, so that they sort together.
qint64 timeKey(const QVariant& v) {
    // Milliseconds per day. A date counts as midnight of its Julian day, so a QDate and a
    // QDateTime at 08:00 on the same day differ by 28,800,000 and sort next to each other.
    constexpr qint64 day = 86400000;
    switch (v.userType()) {
    case QMetaType::QDate:
        return v.toDate().toJulianDay() * day;
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return t.date().toJulianDay() * day + t.time().msecsSinceStartOfDay();
    }
    default:
        // Every other type is read as a QTime; buildKeys only calls this for values that pass
        // isTime.
        return v.toTime().msecsSinceStartOfDay();
    }
}

bool isTime(const QVariant& v) {
    return v.userType() == QMetaType::QDate || v.userType() == QMetaType::QDateTime ||
           v.userType() == QMetaType::QTime;
}

const QCollator& textCollator() {
    // Built once and shared by every sort, so Chinese text follows the Chinese (China) collation
    // order rather than code point order.
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

void reportFetchFailure(const std::exception& e) {
    // The exception's text is appended to the message and handed to ShowErrorMsg.
    ShowErrorMsg(QStringLiteral("读取数据失败：") + QString::fromUtf8(e.what()));
}

} // namespace

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}
DataGridModel::~DataGridModel() = default;

// ---------------------------------------------------------------- opening and closing

bool DataGridModel::sameFields(const QVector<GridColumn>& columns) const {
    // Only field names are compared, by position and ignoring case; captions, kinds, formats and
    // footers of the new columns are not, and on a match m_columns keeps its current entries.
    if (columns.size() != m_columns.size()) return false;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(m_columns[i].field, Qt::CaseInsensitive) != 0) return false;
    return true;
}

void DataGridModel::setRowSet(const QVector<GridColumn>& columns, QVector<Row> rows, RowSource more,
                              TotalsSource totals) {
    // Taken before anything is cleared, so the signals at the end fire only when marks or a sort
    // really went away.
    const bool hadChecks = m_checkedCount > 0;
    const bool wasSorted = m_sortColumn >= 0;
    // The totals callback and its cached answer are replaced in both branches, so a new result
    // never shows the previous result's totals.
    m_totals = std::move(totals);
    m_readFailed = false;
    m_totalsRead = false;
    m_totalsValues.clear();
    if (m_open && sameFields(columns)) {
        // Same columns: replace the rows only, so that views keep their column layout.
        if (!m_rows.isEmpty()) {
            // Removing the old rows rather than resetting the model keeps the views' column
            // widths, order and hidden columns.
            beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
            m_rows.clear();
            m_order.clear();
            m_checked.clear();
            m_checkedCount = 0;
            endRemoveRows();
        }
        m_source = std::move(more);
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
        invalidateFooter();
        // appendRows rebuilds m_order and m_checked for the new rows, all unchecked and in fetch
        // order; with no rows it returns early.
        appendRows(std::move(rows));
    } else {
        beginResetModel();
        m_columns = columns;
        m_rows = std::move(rows);
        // m_order starts as the identity 0..n-1: shown row i is fetched row i until a sort.
        m_order.resize(m_rows.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        m_checked.assign(size_t(m_rows.size()), 0);
        m_checkedCount = 0;
        m_source = std::move(more);
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
        m_open = true;
        m_footerValid = false;
        // Formats and the colour column depend on the new columns, so they are recomputed inside
        // the reset, before views read any data.
        refreshColumnFormats();
        refreshFalseColorColumn();
        endResetModel();
        // Emitted directly because m_footerValid was set false without invalidateFooter.
        Q_EMIT footerChanged();
    }
    if (hadChecks) Q_EMIT checkedChanged();
    if (wasSorted) Q_EMIT sortChanged(-1, Qt::AscendingOrder);
}

void DataGridModel::clear() {
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    m_order.clear();
    m_checked.clear();
    // m_checked is already empty, but m_checkedCount still holds the old count, so this still
    // tells whether any mark existed.
    const bool hadChecks = m_checkedCount > 0;
    const bool wasSorted = m_sortColumn >= 0;
    m_checkedCount = 0;
    m_source = {};
    m_totals = {};
    m_readFailed = false;
    m_totalsRead = false;
    m_totalsValues.clear();
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_open = false;
    m_footerValid = false;
    m_formats.clear();
    m_falseColorColumn = -1;
    endResetModel();
    Q_EMIT footerChanged();
    if (hadChecks) Q_EMIT checkedChanged();
    if (wasSorted) Q_EMIT sortChanged(-1, Qt::AscendingOrder);
}

void DataGridModel::appendRows(QVector<Row> rows) {
    // An empty batch returns here, since beginInsertRows would receive a range whose last row lies
    // before its first.
    if (rows.isEmpty()) return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    // Plain appends (no exact reserve), so that many small batches grow the storage geometrically.
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        for (Row& r : rows)
            m_rows.append(std::move(r));
    // New rows join the end of the shown order unsorted; sort() with a column fetches everything
    // and drops the source, so nothing is appended while such a sort holds.
    for (int i = first; i < m_rows.size(); ++i)
        m_order.append(i);
    // Resizing fills the new places with 0, so every appended row starts unchecked.
    m_checked.resize(size_t(m_rows.size()), 0);
    endInsertRows();
    // Held rows changed, so a footer summed from them must be computed again.
    invalidateFooter();
}

// ---------------------------------------------------------------- columns and formats

int DataGridModel::columnOf(const QString& field) const {
    // Only the argument is trimmed; the columns' field names are compared as they stand.
    const QString f = field.trimmed();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(f, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString DataGridModel::caption(int column) const {
    if (column < 0 || column >= m_columns.size()) return {};
    const GridColumn& c = m_columns[column];
    // A column without a title shows its field name.
    return c.caption.isEmpty() ? c.field : c.caption;
}

void DataGridModel::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= m_columns.size()) return;
    m_columns[column].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void DataGridModel::setColumnKind(int column, GridValueKind kind) {
    if (column < 0 || column >= m_columns.size()) return;
    m_columns[column].kind = kind;
    refreshColumnFormat(column);
    // Number kind and format change how every cell and the footer of the column are shown, so both
    // are announced.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
    Q_EMIT footerChanged();
}

void DataGridModel::setColumnFormat(int column, const QString& displayFormat) {
    if (column < 0 || column >= m_columns.size()) return;
    m_columns[column].displayFormat = displayFormat;
    refreshColumnFormat(column);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
    Q_EMIT footerChanged();
}

// These formats apply to every Price, Quantity and Money column that has no display format of its
// own.
void DataGridModel::setNumberFormats(const QString& price, const QString& quantity, const QString& money) {
    m_priceFormat = price;
    m_quantityFormat = quantity;
    m_moneyFormat = money;
    refreshColumnFormats();
    // The whole table is announced, since any column may have resolved to one of these kinds.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    Q_EMIT footerChanged();
}

// Auto columns take their kind from this fixed list of field names, matched after trimming and
// ignoring case; any other field is Plain.
GridValueKind DataGridModel::kindForField(const QString& field) {
    static const QStringList prices = {"SPPRICE", "JKPRICE", "SPINPRICE", "SPOUTPRICE"};
    static const QStringList quantities = {"SPQTY", "BILLQTY", "SPLOW", "SPHI", "SPSYSQTY", "SPPDQTY"};
    static const QStringList amounts = {"SPMONEY", "BILLMONEY",  "YSMONEY",
                                        "YHMONEY", "GETEDMONEY", "SPINMONEY"};
    const QString f = field.trimmed();
    if (prices.contains(f, Qt::CaseInsensitive)) return GridValueKind::Price;
    if (quantities.contains(f, Qt::CaseInsensitive)) return GridValueKind::Quantity;
    if (amounts.contains(f, Qt::CaseInsensitive)) return GridValueKind::Money;
    return GridValueKind::Plain;
}

GridValueKind DataGridModel::effectiveKind(int column) const {
    // Reads m_formats, where Auto has already been resolved from the field name.
    if (column < 0 || column >= m_formats.size()) return GridValueKind::Plain;
    return m_formats[column].kind;
}

QString DataGridModel::displayFormat(int column) const {
    if (column < 0 || column >= m_formats.size()) return {};
    return m_formats[column].format;
}

// Precedence: the column's own display format, then the model-wide format of its kind, then none.
// Example: field SPQTY with kind Auto and no format resolves to Quantity, takes m_quantityFormat
// and shows numbers with the Quantity rule and that format's places.
void DataGridModel::refreshColumnFormat(int column) {
    const GridColumn& c = m_columns[column];
    ColumnFormat& f = m_formats[column];
    f.kind = c.kind == GridValueKind::Auto ? kindForField(c.field) : c.kind;
    if (!c.displayFormat.isEmpty()) {
        f.format = c.displayFormat;
    } else {
        switch (f.kind) {
        case GridValueKind::Price:
            f.format = m_priceFormat;
            break;
        case GridValueKind::Quantity:
            f.format = m_quantityFormat;
            break;
        case GridValueKind::Money:
            f.format = m_moneyFormat;
            break;
        default:
            f.format.clear();
            break;
        }
    }
    f.places = f.format.isEmpty() ? 0 : placesOfFormat(f.format);
    f.number = numberKindOf(f.kind, !f.format.isEmpty());
}

void DataGridModel::refreshColumnFormats() {
    // Resizing keeps m_formats index-aligned with m_columns; every entry is then recomputed.
    m_formats.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        refreshColumnFormat(c);
}

// ---------------------------------------------------------------- values

QVariant DataGridModel::value(int row, int column) const {
    // row is a shown row, mapped through m_order; a column past a short row's end yields an
    // invalid QVariant.
    if (row < 0 || row >= m_order.size()) return {};
    const Row& r = m_rows[m_order[row]];
    return column >= 0 && column < r.size() ? r[column] : QVariant();
}

QVariant DataGridModel::value(int row, const QString& field) const {
    return value(row, columnOf(field));
}

int DataGridModel::shownPlaces(const QVariant& v, int column) const {
    const std::optional<Decimal> d = exactNumber(v);
    // -1 where no exact decimal exists (floats, text, dates, integers beyond the range) or the
    // column is out of range.
    if (!d || column < 0 || column >= m_formats.size()) return -1;
    const ColumnFormat& f = m_formats[column];
    // An integer in a column without a format shows no decimal places.
    if (isInteger(v) && f.format.isEmpty()) return 0;
    return cl::shownPlaces(*d, f.number, f.places);
}

QString DataGridModel::formatValue(const QVariant& v, int column) const {
    // Null and invalid values show as empty text.
    if (v.isNull() || !v.isValid()) return {};
    static const ColumnFormat plain;
    // Out-of-range columns use a default ColumnFormat, held in a static so the reference stays
    // valid.
    const ColumnFormat& f = column >= 0 && column < m_formats.size() ? m_formats[column] : plain;
    // Order matters: plain integers take the fast path, integers under a format go through Decimal
    // to get the column's places, and integers too large for Decimal reach the toString below.
    if (isInteger(v) && f.format.isEmpty()) return v.toString();
    if (const std::optional<Decimal> d = exactNumber(v)) return numberText(*d, f.number, f.places);
    if (isInteger(v)) return v.toString();
    if (isReal(v)) {
        // Without a format a float shows up to 15 significant digits, so 0.1 + 0.2 prints as 0.3;
        // with one it shows exactly the format's places.
        if (f.format.isEmpty()) return QString::number(v.toDouble(), 'g', 15);
        return QString::number(v.toDouble(), 'f', f.places);
    }
    switch (v.userType()) {
    case QMetaType::Bool:
        // Booleans show as the two words yes and no, not as true/false or 1/0.
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        // Binary contents are never shown, only a marker.
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

QString DataGridModel::displayText(int row, int column) const {
    return formatValue(value(row, column), column);
}

// ---------------------------------------------------------------- sorting

namespace {

// Sort keys of one column, one per fetched row.
struct SortKeys {
    // buildKeys picks one mode per column and fills only that mode's vector; null is filled for
    // every row.
    enum Mode { Ints, Reals, Texts } mode = Ints;
    std::vector<char> null;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<QCollatorSortKey> texts;

    // -1, 0, 1 for fetched rows a and b; nulls come first.
    int compare(int a, int b) const {
        // A null sorts before a value: a null and b not gives 0 - 1 = -1. Descending calls
        // compare(b, a), so there nulls come last; two nulls are equal.
        if (null[a] || null[b]) return int(!null[a]) - int(!null[b]);
        switch (mode) {
        case Ints:
            // The comparison result is -1, or the bool of a > b converted to 0 or 1.
            return ints[a] < ints[b] ? -1 : ints[a] > ints[b];
        case Reals:
            return reals[a] < reals[b] ? -1 : reals[a] > reals[b];
        default:
            return texts[a].compare(texts[b]);
        }
    }
};

SortKeys buildKeys(const QVector<DataGridModel::Row>& rows, int column) {
    const int n = int(rows.size());
    SortKeys k;
    k.null.resize(n);
    bool allDecimal = true, allInteger = true, allNumber = true, allTime = true, anyReal = false, any = false;
    // The largest integer that can be multiplied by Decimal::Scale without overflowing qint64.
    constexpr qint64 safeInt = std::numeric_limits<qint64>::max() / Decimal::Scale;
    bool intsFitScaled = true;
    for (int i = 0; i < n; ++i) {
        const QVariant& v = column < rows[i].size() ? rows[i][column] : QVariant();
        k.null[i] = v.isNull() || !v.isValid();
        if (k.null[i]) continue;
        any = true;
        // Booleans count as integers, so a boolean column sorts false before true.
        const bool dec = isDecimal(v), integer = isInteger(v) || v.userType() == QMetaType::Bool;
        const bool real = isReal(v);
        allDecimal = allDecimal && dec;
        allInteger = allInteger && integer;
        allNumber = allNumber && (dec || integer || real);
        allTime = allTime && isTime(v);
        anyReal = anyReal || real;
        if (integer && qAbs(v.toLongLong()) > safeInt) intsFitScaled = false;
    }
    // Integer keys when the column is all null, all decimals, all integers, all times, or decimals
    // mixed with integers without floats and with every integer small enough to scale. Times mixed
    // with numbers fall to text keys.
    if (!any || allDecimal || allInteger || allTime || (allNumber && !anyReal && intsFitScaled)) {
        // Exact integer keys: decimals as their scaled value, integers (scaled when mixed with
        // decimals), booleans as 0/1, dates and times as milliseconds.
        k.mode = SortKeys::Ints;
        k.ints.resize(n);
        // Scaling is needed only for a decimal/integer mix: integers are multiplied by
        // Decimal::Scale so they compare on the same footing as the decimals' raw values.
        const bool scale = !allInteger && !allDecimal && !allTime;
        for (int i = 0; i < n; ++i) {
            if (k.null[i]) continue;
            const QVariant& v = rows[i][column];
            if (isDecimal(v))
                k.ints[i] = v.value<Decimal>().raw();
            else if (isTime(v))
                k.ints[i] = timeKey(v);
            else
                k.ints[i] = scale ? v.toLongLong() * Decimal::Scale : v.toLongLong();
        }
    } else if (allNumber) {
        k.mode = SortKeys::Reals;
        k.reals.resize(n);
        for (int i = 0; i < n; ++i) {
            if (k.null[i]) continue;
            const QVariant& v = rows[i][column];
            k.reals[i] = isDecimal(v) ? v.value<Decimal>().toDouble() : v.toDouble();
        }
    } else {
        // Any other mix compares the values' text; nulls get the key of an empty string, but
        // compare() handles nulls before looking at keys.
        k.mode = SortKeys::Texts;
        const QCollator& collator = textCollator();
        k.texts.reserve(n);
        for (int i = 0; i < n; ++i)
            k.texts.push_back(collator.sortKey(k.null[i] ? QString() : rows[i][column].toString()));
    }
    return k;
}

} // namespace

void DataGridModel::sort(int column, Qt::SortOrder order) {
    // A column past the end is ignored; -1 restores fetch order without fetching.
    if (column >= columnCount()) return;
    // All rows are fetched first so that the order covers the whole result and not just the rows
    // held.
    if (column >= 0) fetchAll();
    // Persistent indexes (current cell, selection) are noted as fetched rows before the reorder,
    // so they can be moved to wherever those records land.
    const QModelIndexList before = persistentIndexList();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> fetchedRows;
    fetchedRows.reserve(before.size());
    for (const QModelIndex& i : before)
        fetchedRows.append(i.row() >= 0 && i.row() < m_order.size() ? m_order[i.row()] : -1);

    QVector<int> order2(m_rows.size());
    std::iota(order2.begin(), order2.end(), 0);
    if (column >= 0) {
        const SortKeys keys = buildKeys(m_rows, column);
        // std::stable_sort keeps fetch order among equal keys, and descending swaps the arguments
        // instead of reversing, so equal rows keep fetch order either way.
        if (order == Qt::AscendingOrder)
            std::stable_sort(order2.begin(), order2.end(),
                             [&](int a, int b) { return keys.compare(a, b) < 0; });
        else
            std::stable_sort(order2.begin(), order2.end(),
                             [&](int a, int b) { return keys.compare(b, a) < 0; });
    }
    m_order = std::move(order2);
    m_sortColumn = column;
    m_sortOrder = order;

    // Inverse of m_order: for m_order = [2, 0, 1], shownAt becomes [1, 2, 0], so fetched row 2 is
    // found at shown row 0.
    QVector<int> shownAt(m_rows.size());
    for (int i = 0; i < m_order.size(); ++i)
        shownAt[m_order[i]] = i;
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(fetchedRows[i] < 0 ? QModelIndex() : index(shownAt[fetchedRows[i]], before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sent after layoutChanged, so listeners such as the title header see the new order already in
    // place.
    Q_EMIT sortChanged(m_sortColumn, m_sortOrder);
}

// ---------------------------------------------------------------- check marks

void DataGridModel::setCheckable(bool on) {
    if (m_checkable == on) return;
    m_checkable = on;
    // Switching off clears every mark; m_checkable is already false, which setAllChecked(false)
    // allows.
    if (!on) setAllChecked(false);
    // The vertical header's check states appear or vanish for every row.
    if (rowCount() > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

bool DataGridModel::isChecked(int row) const {
    // Marks are stored by fetched row, so a shown row is mapped through m_order first.
    return row >= 0 && row < m_order.size() && m_checked[size_t(m_order[row])];
}

void DataGridModel::setChecked(int row, bool checked) {
    if (!m_checkable || row < 0 || row >= m_order.size()) return;
    char& c = m_checked[size_t(m_order[row])];
    // An unchanged mark sends nothing and leaves m_checkedCount exact.
    if (bool(c) == checked) return;
    c = checked;
    m_checkedCount += checked ? 1 : -1;
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    Q_EMIT checkedChanged();
}

void DataGridModel::setAllChecked(bool checked) {
    // Clearing is allowed on a grid without check boxes; checking all is not.
    if (checked && !m_checkable) return;
    const int target = checked ? int(m_rows.size()) : 0;
    // Comparing counts skips the fill and signals when every row already has the wanted state.
    if (m_checkedCount == target) return;
    std::fill(m_checked.begin(), m_checked.end(), char(checked));
    m_checkedCount = target;
    if (rowCount() > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    Q_EMIT checkedChanged();
}

// Returns shown rows in shown order; the count gives the exact capacity and lets an empty answer
// return at once.
QVector<int> DataGridModel::checkedRows() const {
    QVector<int> rows;
    if (m_checkedCount == 0) return rows;
    rows.reserve(m_checkedCount);
    for (int i = 0; i < m_order.size(); ++i)
        if (m_checked[size_t(m_order[i])]) rows.append(i);
    return rows;
}

// ---------------------------------------------------------------- colours

void DataGridModel::setColorFunction(ColorFunction fn) {
    m_colors = std::move(fn);
    // Only the colour roles are announced; texts are unchanged.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ForegroundRole, Qt::BackgroundRole});
}

void DataGridModel::refreshFalseColorColumn() {
    // Re-resolved whenever the columns change, since the same field may sit at another index in a
    // new result.
    m_falseColorColumn = m_falseColorField.isEmpty() ? -1 : columnOf(m_falseColorField);
}

void DataGridModel::setTextColorWhereFalse(const QString& field, const QColor& color) {
    m_falseColorField = field;
    refreshFalseColorColumn();
    // The function reads m_falseColorColumn at call time, so it follows later datasets; only a
    // boolean false value gets the colour, while nulls and other types get none.
    setColorFunction([this, color](int row, int) {
        CellColors c;
        if (m_falseColorColumn < 0) return c;
        const QVariant v = value(row, m_falseColorColumn);
        if (v.userType() == QMetaType::Bool && !v.toBool()) c.text = color;
        return c;
    });
}

// ---------------------------------------------------------------- footer

void DataGridModel::setFooter(int column, FooterKind kind) {
    // Setting a column's current kind again does nothing and keeps the cached footer.
    if (column < 0 || column >= m_columns.size() || m_columns[column].footer == kind) return;
    m_columns[column].footer = kind;
    invalidateFooter();
}

FooterKind DataGridModel::footer(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].footer : FooterKind::None;
}

bool DataGridModel::hasFooters() const {
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const GridColumn& c) { return c.footer != FooterKind::None; });
}

void DataGridModel::invalidateFooter() {
    m_footerValid = false;
    Q_EMIT footerChanged();
}

// Computed on first read after invalidation and cached in the model's mutable members until the
// next change.
void DataGridModel::ensureFooter() const {
    if (m_footerValid) return;
    m_footerValues = QVector<QVariant>(m_columns.size());
    // Rows remain unread: the footers are the totals of the whole result, never of the rows held.
    if ((m_source || m_readFailed) && hasFooters()) {
        QVector<int> sums;
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].footer == FooterKind::Sum) sums << c;
        // The callback is asked once per result and again only when the set of Sum columns
        // changes. For sums [3, 5] it is called with those columns and expected to return three
        // values: the row count, then the totals of columns 3 and 5.
        if (!m_totalsRead || m_totalsFor != sums) {
            m_totalsRead = true;
            m_totalsFor = sums;
            m_totalsValues.clear();
            if (m_totals) {
                try {
                    m_totalsValues = m_totals(sums);
                } catch (...) {
                    m_totalsValues.clear(); // totals are cosmetic: the footer stays empty
                }
            }
        }
        // An answer of any other length leaves every footer empty.
        if (m_totalsValues.size() == sums.size() + 1) {
            for (int c = 0; c < m_columns.size(); ++c)
                if (m_columns[c].footer == FooterKind::Count)
                    m_footerValues[c] = m_totalsValues[0].isNull() ? QVariant(qlonglong(0))
                                                                   : QVariant(m_totalsValues[0].toLongLong());
            for (int i = 0; i < sums.size(); ++i)
                m_footerValues[sums[i]] = m_totalsValues[i + 1];
        }
        m_footerValid = true;
        return;
    }
    // Every row is held, so footers are computed from m_rows directly.
    for (int c = 0; c < m_columns.size(); ++c) {
        switch (m_columns[c].footer) {
        case FooterKind::None:
            break;
        case FooterKind::Count:
            // The number of fetched rows, which equals the number shown.
            m_footerValues[c] = qlonglong(m_rows.size());
            break;
        case FooterKind::Sum: {
            // Three running totals are kept at once: decimals' raw values, integers, and a double
            // of everything, so the widest needed result is ready.
            qint64 decRaw = 0, ints = 0;
            double reals = 0;
            bool sawDec = false, sawInt = false, sawReal = false, overflow = false;
            for (const Row& r : m_rows) {
                if (c >= r.size()) continue;
                const QVariant& v = r[c];
                if (isDecimal(v)) {
                    sawDec = true;
                    const qint64 raw = v.value<Decimal>().raw();
                    overflow = overflow || __builtin_add_overflow(decRaw, raw, &decRaw);
                    reals += double(raw) / Decimal::Scale;
                } else if (isInteger(v)) {
                    sawInt = true;
                    const qint64 x = v.toLongLong();
                    overflow = overflow || __builtin_add_overflow(ints, x, &ints);
                    reals += double(x);
                } else if (isReal(v)) {
                    sawReal = true;
                    reals += v.toDouble();
                }
            }
            qint64 scaledInts = 0, total = 0;
            // Any float or overflow gives the double total; otherwise decimals and integers
            // combine into one Decimal, integers alone stay an integer, and a column with no
            // numbers leaves its footer empty. Example: 1.25 and 2 give the Decimal 3.25.
            if (sawReal || overflow)
                m_footerValues[c] = reals;
            else if (sawDec && (__builtin_mul_overflow(ints, Decimal::Scale, &scaledInts) ||
                                __builtin_add_overflow(decRaw, scaledInts, &total)))
                m_footerValues[c] = reals; // beyond the decimal range: better approximate than wrapped
            else if (sawDec)
                m_footerValues[c] = QVariant::fromValue(Decimal::fromRaw(total));
            else if (sawInt)
                m_footerValues[c] = qlonglong(ints);
            break;
        }
        }
    }
    m_footerValid = true;
}

QVariant DataGridModel::footerValue(int column) const {
    if (column < 0 || column >= m_columns.size()) return {};
    ensureFooter();
    return m_footerValues[column];
}

QString DataGridModel::footerText(int column) const {
    const QVariant v = footerValue(column);
    // A Count footer shows as plain integer text, never through the column's number format; a Sum
    // uses the column's format like its cells.
    if (footer(column) == FooterKind::Count) return v.toString();
    return formatValue(v, column);
}

// ---------------------------------------------------------------- fetching on demand

void DataGridModel::setBatchSize(int rows) {
    // Zero or a negative size falls back to DefaultBatchSize.
    m_batchSize = rows > 0 ? rows : DefaultBatchSize;
}

bool DataGridModel::canFetchMore(const QModelIndex& parent) const {
    // Only the top level has rows, and there are more only while a source remains; views call
    // fetchMore when scrolled near the end.
    return !parent.isValid() && m_source;
}

void DataGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_source) return;
    QVector<Row> batch;
    try {
        batch = m_source(m_batchSize);
    } catch (const std::exception& e) {
        m_source = {};
        m_readFailed = true;
        invalidateFooter();
        reportFetchFailure(e);
        return;
    }
    // A full batch keeps the source, so when the rows end exactly on a batch boundary the next
    // call reads an empty batch and drops it then.
    if (batch.size() < m_batchSize) m_source = {}; // exhausted: let the source (and its cursor) go
    appendRows(std::move(batch));
}

void DataGridModel::fetchAll() {
    if (!m_source) return;
    QVector<Row> rest;
    try {
        for (;;) {
            // At least 1000 rows per call; all batches are gathered and appended once, so views
            // see a single insert.
            QVector<Row> batch = m_source(qMax(m_batchSize, 1000));
            const bool last = batch.size() < qMax(m_batchSize, 1000);
            rest += std::move(batch);
            if (last) break;
        }
    } catch (const std::exception& e) {
        m_source = {};
        m_readFailed = true;
        // Rows read before the failure are still shown.
        appendRows(std::move(rest));
        reportFetchFailure(e);
        return;
    }
    m_source = {};
    appendRows(std::move(rest));
}

// ---------------------------------------------------------------- QAbstractItemModel

int DataGridModel::rowCount(const QModelIndex& parent) const {
    // The shown row count is the size of m_order.
    return parent.isValid() ? 0 : int(m_order.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    // Indexes past the current rows or columns give no data rather than reading out of range.
    if (!index.isValid() || index.row() >= m_order.size() || index.column() >= m_columns.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
    case Qt::UserRole:
        return value(index.row(), index.column());
    case ShownPlacesRole: {
        // The places the cell's number shows with, or no value for non-exact numbers.
        const int places = shownPlaces(value(index.row(), index.column()), index.column());
        return places < 0 ? QVariant() : QVariant(places);
    }
    case Qt::TextAlignmentRole: {
        const QVariant v = value(index.row(), index.column());
        // Numbers align right, booleans centre, and everything else, nulls included, aligns left.
        if (isNumber(v)) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (v.userType() == QMetaType::Bool) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // Without a colour function cells use the view's own colours; an invalid colour from the
        // function means none.
        if (!m_colors) return {};
        const CellColors c = m_colors(index.row(), index.column());
        const QColor& color = role == Qt::ForegroundRole ? c.text : c.background;
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) return caption(section);
        // The first click on a title sorts ascending.
        if (role == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder); // first title click
        return {};
    }
    // The vertical header carries only check states, and only while rows are checkable.
    if (role == Qt::CheckStateRole && m_checkable) return isChecked(section) ? Qt::Checked : Qt::Unchecked;
    return {}; // no row numbers
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No ItemIsEditable flag: cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace cl
