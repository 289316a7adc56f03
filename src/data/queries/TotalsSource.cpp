#include "data/queries/TotalsSource.h"

namespace cl::queries {

namespace {
// MOVEKEY.KTEXT holds the kind letter and up to 678 characters.
constexpr int kKeyWidth = 679;
} // namespace

std::optional<QString> keyText(const QString& kind, const QString& value) {
    QString text = value;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const QString key = kind + text;
    if (key.size() > kKeyWidth) return std::nullopt;
    return key;
}

bool whereKey(db::Select& q, const QString& column, const QString& param, const QString& kind,
              const QString& value) {
    const std::optional<QString> key = keyText(kind, value);
    if (!key) return false;
    q.where(column + QStringLiteral(" = (SELECT k.ID FROM MOVEKEY k WHERE k.KTEXT = :") + param +
                QStringLiteral(")"),
            {{param, *key}});
    return true;
}

QString keyTextColumn(const QString& alias) {
    return QStringLiteral("SUBSTRING(") + alias + QStringLiteral(".KTEXT FROM 2)");
}

QString keyRanks(const QString& kind) {
    return QStringLiteral(
               "(SELECT CAST(0 AS INTEGER) AS ID, CAST(0 AS BIGINT) AS R FROM RDB$DATABASE UNION ALL "
               "SELECT ID, ROW_NUMBER() OVER (ORDER BY KTEXT) FROM MOVEKEY WHERE KTEXT STARTING WITH '") +
           kind + QStringLiteral("')");
}

QString lineSum(const QString& value, const QString& count) {
    return QStringLiteral("IIF(SUM(%1) = 0, NULL, SUM(%2))").arg(count, value);
}

} // namespace cl::queries
