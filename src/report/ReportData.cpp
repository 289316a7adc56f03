/*
 * Backs the row sets with case-insensitive lookup, bounds-checked reads and null padding, and
 * fills a report's standard variables from the period, the detail row count and a company column
 * map.
 */
#include "report/ReportData.h"

#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>

namespace cl::report {

// Linear scan in column order, so when two columns differ only in case the first one wins.
int RowSet::indexOf(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RowSet::value(int row, const QString& column) const {
    const int c = indexOf(column);
    // Rows in `rows` can be shorter than the columns, so the column index is also checked against
    // the row itself.
    if (row < 0 || row >= rows.size() || c < 0 || c >= rows[row].size()) return {};
    return rows[row][c];
}

void RowSet::addRow(const QVector<QVariant>& row) {
    QVector<QVariant> r = row;
    while (r.size() < columns.size())
        r.append(QVariant());
    rows.append(r);
}

void ReportData::setStandardVariables(const QDate& begin, const QDate& end,
                                      const QMap<QString, QString>& company) {
    variables.insert(QStringLiteral("SumRow"), QVariant::fromValue(Decimal::fromInt(10)));
    // Counted when this is called, so the detail rows must be filled first.
    variables.insert(QStringLiteral("RecordCount"), QVariant::fromValue(Decimal::fromInt(detail.rowCount())));
    variables.insert(QStringLiteral("dBeginDate"), begin.startOfDay());
    variables.insert(QStringLiteral("dEndDate"), end.startOfDay());
    static const char* const names[][2] = {
        {"CompanyName", "CompanyName"}, {"CompanyPhone", "CompanyPhone"}, {"CompanyFax", "CompanyFax"},
        {"CompanyMan", "CompanyMan"},   {"CompanyEmail", "CompanyEMail"}, {"CompanyAddress", "CompanyAddr"},
        {"CompanyURL", "CompanyURL"},   {"ComPanyYB", "CompanyYB"},       {"CompanyNote", "CompanyNote"},
    };
    for (const auto& n : names) {
        QString value;
        for (auto it = company.constBegin(); it != company.constEnd(); ++it)
            if (it.key().compare(QLatin1String(n[1]), Qt::CaseInsensitive) == 0) value = it.value();
        variables.insert(QLatin1String(n[0]), value);
    }
}

} // namespace cl::report
