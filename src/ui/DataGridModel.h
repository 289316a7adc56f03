#pragma once
// The data grid's model: a read-only table over the rows of one statement.
//
// Rows are kept as fetched (QVector<QVariant> per row, values as the Firebird layer delivers them:
// null, bool, qlonglong, double, cl::Decimal, QString, QDate, QTime, QDateTime, QByteArray). The
// model adds what the list pages need on top of that:
//   - display text per column: prices, quantities and amounts by the rule of core/NumberText.h
//     with the places of their number formats ("0." plus 0..4 zeros, chosen by column name or
//     set per column; a format set on a column of no kind shows that many places), dates as
//     yyyy-MM-dd, booleans as 是/否, other decimals without trailing zeros;
//   - a stable sort in memory by one column (nulls first when ascending, text in Chinese
//     collation order, decimals exactly);
//   - a check mark per row for multi-selection (shown in the grid's row indicator);
//   - text and background colours per cell through a callback;
//   - footer totals per column (decimals summed exactly), always over every row of the result:
//     while rows remain unread, the totals come from a totals callback (the statement's own SUM);
//   - fetching on demand: rows arrive in batches from a source callback as the view scrolls.
//
// Row numbers in the public interface are the rows as shown (after sorting). The model knows
// nothing of the data module: number formats are handed in.
#include "core/Decimal.h"
#include "core/NumberText.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QVector>
#include <functional>
#include <vector>

namespace cl {

// What a column holds, for its number format. Auto takes the kind from the column's field name
// (kindForField).
enum class GridValueKind { Auto, Plain, Price, Quantity, Money };

// The number of decimals a number cell is shown with (int; none for other cells), so that an
// export can keep the cell's exact value (Qt::UserRole) and show it as the grid does.
constexpr int ShownPlacesRole = Qt::UserRole + 1;

// What the footer shows under a column.
enum class FooterKind { None, Sum, Count };

struct GridColumn {
    QString field;   // name as the statement gives it
    QString caption; // title; the field name when empty
    GridValueKind kind = GridValueKind::Auto;
    QString displayFormat; // overrides the kind's format when not empty
    FooterKind footer = FooterKind::None;

    GridColumn() = default;
    explicit GridColumn(const QString& f, const QString& c = {}) : field(f), caption(c) {}
};

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = QVector<QVariant>;
    // Returns at most maxRows further rows; fewer (or none) means the source is exhausted.
    using RowSource = std::function<QVector<Row>(int maxRows)>;
    struct CellColors {
        QColor text;       // invalid: the grid's own
        QColor background; // invalid: the grid's own (alternate rows included)
    };
    // The totals of every row of the result, for footers while rows remain unread: given the
    // columns that show a sum, returns the row count followed by one sum per column (null where
    // there is nothing to sum). Called once per result and set of sum columns.
    using TotalsSource = std::function<QVector<QVariant>(const QVector<int>& sumColumns)>;
    // Colours for a row as shown and a column; called while painting, so keep it cheap.
    using ColorFunction = std::function<CellColors(int row, int column)>;

    static constexpr int DefaultBatchSize = 100;

    explicit DataGridModel(QObject* parent = nullptr);
    ~DataGridModel() override;

    // Opens the model on a result. When the new columns have the same field names in the same
    // order as the current ones, the columns keep their captions, kinds, formats and footers and
    // the views keep their column layout (a page refreshing its query); otherwise the model is
    // reset. Any sort and all check marks are cleared. `more` fetches further rows on demand;
    // `totals` gives the footers while it has rows left (without it they would count and sum only
    // the rows read so far, so a result fetched on demand should come with one).
    void setRowSet(const QVector<GridColumn>& columns, QVector<Row> rows, RowSource more = {},
                   TotalsSource totals = {});
    // Closes: no columns, no rows.
    void clear();
    // True between setRowSet and clear (the dataset is open), also with no rows.
    bool isOpen() const { return m_open; }

    // Columns.
    const GridColumn& gridColumn(int column) const { return m_columns.at(column); }
    const QVector<GridColumn>& gridColumns() const { return m_columns; }
    // First column whose field name equals `field` without regard to case; -1 if none.
    int columnOf(const QString& field) const;
    QString caption(int column) const;
    void setCaption(int column, const QString& caption);
    void setColumnKind(int column, GridValueKind kind);
    void setColumnFormat(int column, const QString& displayFormat);
    // The formats for prices, quantities and amounts ("0.00" each until set).
    void setNumberFormats(const QString& price, const QString& quantity, const QString& money);
    // The format a column is shown with; empty for plain columns.
    QString displayFormat(int column) const;
    GridValueKind effectiveKind(int column) const;
    // Price: SPPRICE, JKPRICE, SPINPRICE, SPOUTPRICE; quantity: SPQTY, BILLQTY, SPLOW, SPHI,
    // SPSYSQTY, SPPDQTY; amount: SPMONEY, BILLMONEY, YSMONEY, YHMONEY, GETEDMONEY, SPINMONEY
    // (case-insensitive); anything else plain.
    static GridValueKind kindForField(const QString& field);

    // Values and their text.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;
    QString displayText(int row, int column) const;
    QString formatValue(const QVariant& value, int column) const;
    // The decimals formatValue shows a number with in that column; -1 for what is not a number
    // held exactly (text, dates, floats).
    int shownPlaces(const QVariant& value, int column) const;
    // The row of the fetched rows that is shown at `row`.
    int sourceRow(int row) const { return m_order.at(row); }

    // Sorting in memory. Fetches the remaining rows first. Equal keys keep the order in which
    // the rows came; column -1 puts the rows back into that order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Check marks per row (multi-selection). They follow their rows through sorting.
    void setCheckable(bool on);
    bool isCheckable() const { return m_checkable; }
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void toggleChecked(int row) { setChecked(row, !isChecked(row)); }
    void setAllChecked(bool checked);
    int checkedCount() const { return m_checkedCount; }
    // Checked rows as shown, top to bottom.
    QVector<int> checkedRows() const;

    // Colours.
    void setColorFunction(ColorFunction fn);
    // Convenience: draws every row whose boolean column `field` is false in `color`; nothing
    // when the result has no such column.
    void setTextColorWhereFalse(const QString& field, const QColor& color);

    // Footer.
    void setFooter(int column, FooterKind kind);
    FooterKind footer(int column) const;
    bool hasFooters() const;
    // Sum (Decimal when the column holds decimals, qlonglong for integers, double for floats;
    // null when the column holds no numbers) or count of all rows of the result: from the totals
    // source while rows remain unread (null when it fails: a partial figure is never shown),
    // otherwise of the rows held.
    QVariant footerValue(int column) const;
    QString footerText(int column) const;

    // Fetching on demand.
    void setBatchSize(int rows);
    int batchSize() const { return m_batchSize; }
    bool allFetched() const { return !m_source; }
    void fetchAll();

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    void footerChanged();
    void checkedChanged();
    // After a sort, and with column -1 when new rows or a reset dropped it.
    void sortChanged(int column, Qt::SortOrder order);

private:
    void appendRows(QVector<Row> rows);
    void invalidateFooter();
    void ensureFooter() const;
    bool sameFields(const QVector<GridColumn>& columns) const;
    // Recomputes the kind, format and places a column is shown with (kept per column so that
    // painting, finding and footers do not work them out per cell).
    void refreshColumnFormat(int column);
    void refreshColumnFormats();
    void refreshFalseColorColumn();

    struct ColumnFormat {
        GridValueKind kind = GridValueKind::Plain;
        QString format;  // empty for plain columns
        int places = 0;  // of `format` (a malformed one counts two)
        NumberKind number = NumberKind::Plain; // the rule its decimals are shown by
    };

    QVector<GridColumn> m_columns;
    QVector<Row> m_rows;         // as fetched
    QVector<int> m_order;        // shown row -> fetched row
    std::vector<char> m_checked; // per fetched row
    int m_checkedCount = 0;
    bool m_open = false;
    bool m_checkable = false;
    RowSource m_source;
    int m_batchSize = DefaultBatchSize;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_priceFormat = QStringLiteral("0.00");
    QString m_quantityFormat = QStringLiteral("0.00");
    QString m_moneyFormat = QStringLiteral("0.00");
    QVector<ColumnFormat> m_formats; // per column
    ColorFunction m_colors;
    QString m_falseColorField; // of setTextColorWhereFalse
    int m_falseColorColumn = -1;
    mutable bool m_footerValid = false;
    mutable QVector<QVariant> m_footerValues;
    TotalsSource m_totals;
    bool m_readFailed = false;         // reading on demand failed: the rows held are not all
    mutable bool m_totalsRead = false; // m_totalsFor/m_totalsValues hold the source's answer
    mutable QVector<int> m_totalsFor;  // the sum columns asked for
    mutable QVector<QVariant> m_totalsValues;
};

} // namespace cl
