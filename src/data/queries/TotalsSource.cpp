#include "data/queries/TotalsSource.h"

#include <QHash>
#include <QStringList>

namespace cl::queries {

namespace {

// MOVEKEY.KTEXT holds the kind letter and up to 678 characters.
constexpr int kKeyWidth = 679;

// The MOVEKEY text of a filter value (kind letter, then the text without trailing blanks), or
// none when it is too long for the totals.
std::optional<QString> keyText(const QString& kind, const QString& value) {
    QString text = value;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const QString key = kind + text;
    if (key.size() > kKeyWidth) return std::nullopt;
    return key;
}

// Narrows `column` (a key of `t`) to the key of `value`, bound as `param`; false (nothing added)
// when the value is too long for the totals.
bool whereKey(db::Select& q, const QString& column, const QString& param, const QString& kind,
              const QString& value) {
    const std::optional<QString> key = keyText(kind, value);
    if (!key) return false;
    q.where(column + QStringLiteral(" = (SELECT k.ID FROM MOVEKEY k WHERE k.KTEXT = :") + param +
                QStringLiteral(")"),
            {{param, *key}});
    return true;
}

// The text of key `id` without its kind letter; NULL for key 0.
QString keyTextColumn(const QString& alias) {
    return QStringLiteral("SUBSTRING(") + alias + QStringLiteral(".KTEXT FROM 2)");
}

// A derived table "(ID, R)" ranking the keys of one kind by their texts, key 0 first.
QString keyRanks(const QString& kind) {
    // Numbered in the order the key texts' unique index gives them: no sort of the wide texts.
    return QStringLiteral(
               "(SELECT CAST(0 AS INTEGER) AS ID, CAST(0 AS BIGINT) AS R FROM RDB$DATABASE UNION ALL "
               "SELECT ID, ROW_NUMBER() OVER () FROM (SELECT ID FROM MOVEKEY WHERE KTEXT STARTING WITH '") +
           kind + QStringLiteral("' ORDER BY KTEXT))");
}

// The sum of a totals column that is NULL when no line had a value, as SUM over the lines gives.
QString lineSum(const QString& value, const QString& count) {
    return QStringLiteral("IIF(SUM(%1) = 0, NULL, SUM(%2))").arg(count, value);
}

} // namespace

std::optional<db::Select> totalsRows(const QString& columns, const TotalsFilter& f) {
    // The whole years of the period: from the first 1 January on it to the last 31 December.
    const int firstYear = f.from.year() + (f.from.dayOfYear() == 1 ? 0 : 1);
    const int lastYear = f.to.year() - (f.to.month() == 12 && f.to.day() == 31 ? 0 : 1);
    const bool years = f.wholeYears && f.audit == 1 && f.partner.trimmed().isEmpty() &&
                       f.handler.trimmed().isEmpty() && f.from.isValid() && f.to.isValid() &&
                       firstYear <= lastYear;
    QString source = QStringLiteral("MOVETOTAL t");
    QVariantMap period;
    if (years) {
        // The whole years from the year totals, the days before and after them from the day
        // totals, each part a range of its table's key.
        const QString kept = QStringLiteral("KIND, CK, SP, QTY, QTYN, MONEY, MONEYN");
        QStringList parts{
            QStringLiteral("SELECT %1 FROM MOVEYEAR WHERE Y BETWEEN :tYear1 AND :tYear2").arg(kept)};
        period = {{QStringLiteral("tYear1"), firstYear}, {QStringLiteral("tYear2"), lastYear}};
        auto days = [&](const QString& from, const QDate& first, const QString& to, const QDate& last) {
            parts << QStringLiteral("SELECT %1 FROM MOVETOTAL WHERE SH = 1 AND DDATE BETWEEN :%2 AND :%3")
                         .arg(kept, from, to);
            period.insert(from, first);
            period.insert(to, last);
        };
        if (f.from < QDate(firstYear, 1, 1))
            days(QStringLiteral("tFrom"), f.from, QStringLiteral("tHeadTo"), QDate(firstYear - 1, 12, 31));
        if (f.to > QDate(lastYear, 12, 31))
            days(QStringLiteral("tTailFrom"), QDate(lastYear + 1, 1, 1), QStringLiteral("tTo"), f.to);
        source = QLatin1Char('(') + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") t");
    }
    db::Select rows(columns, source);
    // Each kind's period through the key, whose first column is the kind.
    rows.where(f.kind ? QStringLiteral("t.KIND = %1").arg(int(*f.kind))
                      : QStringLiteral("t.KIND IN (1, 2, 3, 4, 5)"));
    if (years) {
        rows.bindValues(period);
    } else {
        rows.where(QStringLiteral("t.DDATE BETWEEN :tFrom AND :tTo"),
                   {{QStringLiteral("tFrom"), f.from}, {QStringLiteral("tTo"), f.to}});
        if (f.audit) rows.where(QStringLiteral("t.SH = %1").arg(*f.audit));
    }
    struct Key {
        const char *column, *param;
        const QString& kind;
        QString value;
    };
    for (const Key& k : {Key{"t.CU", "sCusKey", kPartnerKey, f.partner.trimmed()},
                         Key{"t.MAN", "sManKey", kHandlerKey, f.handler.trimmed()},
                         Key{"t.SP", "sSpKey", kProductKey, f.product.trimmed()},
                         Key{"t.CK", "sCkKey", kWarehouseKey, f.warehouse.trimmed()}})
        if (!k.value.isEmpty() &&
            !whereKey(rows, QLatin1String(k.column), QLatin1String(k.param), k.kind, k.value))
            return std::nullopt;
    return rows;
}

QString quantityAndAmount() {
    return lineSum(QStringLiteral("t.QTY"), QStringLiteral("t.QTYN")) + QStringLiteral(" AS SPQTY, ") +
           lineSum(QStringLiteral("t.MONEY"), QStringLiteral("t.MONEYN")) + QStringLiteral(" AS SPMONEY");
}

bool needsLines(const CodeOrText& partner, const QStringList& lineTexts) {
    if (partner.code.trimmed().isEmpty() && !partner.text.trimmed().isEmpty()) return true;
    for (const QString& t : lineTexts)
        if (!t.trimmed().isEmpty()) return true;
    return false;
}

std::optional<RowSource> groupedInTextOrder(const TotalsFilter& filter, const QString& sums,
                                            const QString& lead, const QString& leadName,
                                            const QVector<KeyColumn>& keys, const QString& alias,
                                            RankJoin rankJoin) {
    QStringList columns, order, keyColumns;
    if (!lead.isEmpty()) {
        columns << lead + QStringLiteral(" AS ") + leadName;
        order << (rankJoin == RankJoin::BeforeGrouping ? lead : QStringLiteral("g.") + leadName);
    }
    for (int i = 0; i < keys.size(); ++i) {
        const QString column = QStringLiteral("t.") + keys[i].column;
        columns << column + QStringLiteral(" AS ") + keys[i].column;
        order << QStringLiteral("r%1.R").arg(i);
        keyColumns << column;
    }
    columns << sums;
    std::optional<db::Select> grouped = totalsRows(columns.join(QStringLiteral(", ")), filter);
    if (!grouped) return std::nullopt;
    auto joinRanks = [&keys](db::Select& q, const QString& of) {
        for (int i = 0; i < keys.size(); ++i)
            q.join(QStringLiteral("JOIN %1 r%2 ON r%2.ID = %3.%4")
                       .arg(keyRanks(keys[i].kind), QString::number(i), of, keys[i].column));
    };
    db::Select sorted;
    if (rankJoin == RankJoin::BeforeGrouping) {
        // Grouped by the order first, so that one sort gives both.
        joinRanks(*grouped, QStringLiteral("t"));
        grouped->groupBy((order + keyColumns).join(QStringLiteral(", ")));
        sorted = *grouped;
    } else {
        if (!lead.isEmpty()) keyColumns.prepend(lead);
        grouped->groupBy(keyColumns.join(QStringLiteral(", ")));
        sorted = db::Select::over(*grouped, QStringLiteral("g"), QStringLiteral("g.*"));
        joinRanks(sorted, QStringLiteral("g"));
    }
    sorted.orderBy(order.join(QStringLiteral(", ")));

    // The texts are looked up for the sorted rows, at the level where the page joins its own
    // tables to them.
    QString from = QLatin1Char('(') + sorted.sql() + QStringLiteral(") ") + alias;
    QHash<QString, QString> texts;
    for (int i = 0; i < keys.size(); ++i) {
        const QString text = QStringLiteral("k%1").arg(i);
        from += QStringLiteral(" LEFT JOIN MOVEKEY %1 ON %1.ID = %2.%3").arg(text, alias, keys[i].column);
        texts.insert(keys[i].name, keyTextColumn(text));
    }
    return RowSource(from, sorted.params(), alias, texts);
}

db::Select footerOverProducts(const db::Select& perProduct, const QString& productCondition,
                              const QVariantMap& params) {
    db::Select footer = db::Select::over(
        perProduct, QStringLiteral("s"),
        QStringLiteral("COALESCE(SUM(s.N), 0) AS N, ") +
            lineSum(QStringLiteral("s.Q"), QStringLiteral("s.QN")) + QStringLiteral(" AS Q, ") +
            lineSum(QStringLiteral("s.M"), QStringLiteral("s.MN")) + QStringLiteral(" AS M"));
    footer.join(QStringLiteral("JOIN MOVEKEY kp ON kp.ID = s.SP JOIN ZLSPINFO c ON c.SPCODE = ") +
                keyTextColumn(QStringLiteral("kp")));
    footer.where(productCondition, params);
    return footer;
}

std::optional<db::Select> perProduct(const TotalsFilter& filter, const QString& count) {
    std::optional<db::Select> rows =
        totalsRows(QStringLiteral("t.SP, %1 AS N, SUM(t.QTY) AS Q, SUM(t.QTYN) AS QN, SUM(t.MONEY) AS M, "
                                  "SUM(t.MONEYN) AS MN")
                       .arg(count),
                   filter);
    if (rows) rows->groupBy(QStringLiteral("t.SP"));
    return rows;
}

QString rowsPerProduct(const QString& key) {
    return key.isEmpty() ? QStringLiteral("1") : QStringLiteral("COUNT(DISTINCT %1)").arg(key);
}

db::Select GroupedTotals::footer(const std::optional<int>& classId) const {
    if (!classId) return footerOverProducts(perProduct);
    return footerOverProducts(perProduct, QStringLiteral("c.CLASSID = :iClass"),
                              {{QStringLiteral("iClass"), *classId}});
}

} // namespace cl::queries
