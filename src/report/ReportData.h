#pragma once
// The data a report is run with: the master and detail row sets, the caller's variables and the
// depot-name lookup. The caller fills them from whatever it has; the engine reads nothing else.
#include "core/NumberText.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace cl::report {

// Column names and rows of values. Values may be QString, integers, cl::Decimal, QDate,
// QDateTime, bool or null.
struct RowSet {
    QStringList columns;
    QVector<QVector<QVariant>> rows;

    int indexOf(const QString& column) const; // case-insensitive; -1 when absent
    int rowCount() const { return rows.size(); }
    // Null when the row or the column does not exist.
    QVariant value(int row, const QString& column) const;
    // Appends a row; a row shorter than the columns is padded with nulls.
    void addRow(const QVector<QVariant>& row);
};

struct ReportData {
    RowSet master; // "主表": only `masterRow` is reachable
    int masterRow = 0;
    RowSet detail; // "从表": every row
    // Variables by name, compared without regard to case: SumRow, RecordCount, dBeginDate,
    // dEndDate, CompanyName, ... Whatever the caller puts here is reachable.
    QMap<QString, QVariant> variables;
    // GetDepotName(id): the department name of that id. Without it the function gives "".
    std::function<QString(qint64)> depotName;
    // The account set's places of prices, quantities and amounts, for the display formats
    // 单价, 数量 and 金额 and for SmallToBig.
    NumberPlaces places;

    // Sets the variables every report gets: SumRow 10, RecordCount = detail rows, the period and
    // the company fields (given as column -> value; CompanyAddr becomes CompanyAddress and
    // CompanyYB ComPanyYB, as templates name them).
    void setStandardVariables(const QDate& begin, const QDate& end, const QMap<QString, QString>& company);
};

} // namespace cl::report
