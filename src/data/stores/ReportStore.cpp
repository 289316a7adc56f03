/*
 * Keeps print templates as rows of REPORTS keyed by REPORTNAME, each holding the whole template
 * file as one blob. Every lookup or change by name first answers false for a name longer than
 * MaxNameLength, since no stored row can have one; add and rename throw db::DbError for such a
 * name instead. The changing methods use the row count that exec returns, so false means no row
 * had that name. exportFile reads through load, while readFile works on a path alone and needs no
 * connection.
 */
#include "data/stores/ReportStore.h"

#include <QFile>
#include <QSaveFile>

namespace cl {

namespace {
// The bind name used by every statement that picks a row by REPORTNAME.
const QString kName = QStringLiteral("sName");

// A name the table cannot hold: no template has it, and none may be given it.
bool tooLong(const QString& name) {
    return name.size() > ReportStore::MaxNameLength;
}
// Used where a name is about to be stored, so an over-long name is reported to the user instead of
// quietly returning false.
void checkLength(const QString& name) {
    if (tooLong(name))
        throw db::DbError(QStringLiteral("报表名称不能超过%1个字符。").arg(ReportStore::MaxNameLength));
}
} // namespace

QVector<ReportEntry> ReportStore::list(int kind, bool withHidden) const {
    // When hidden rows are wanted the visibility test becomes 1=1, so the AND that follows is
    // valid SQL either way; rows with the same ORDERNO fall back to name order.
    const QString sql =
        QStringLiteral("SELECT REPORTNAME, ISVISIBLE, ORDERNO, \"TYPE\" FROM REPORTS WHERE ") +
        (withHidden ? QStringLiteral("1=1") : QStringLiteral("ISVISIBLE=TRUE")) +
        QStringLiteral(" AND \"TYPE\"=:iType ORDER BY ORDERNO ASC, REPORTNAME ASC");
    const db::RowSet rs = db::Query::select(m_conn, sql, {{QStringLiteral("iType"), kind}});
    QVector<ReportEntry> out;
    for (const auto& r : rs.rows) {
        ReportEntry e;
        e.name = r[0].toString();
        e.visible = r[1].toBool();
        e.orderNo = r[2].toInt();
        e.kind = r[3].toInt();
        out.append(e);
    }
    return out;
}

bool ReportStore::hasAny(int kind) const {
    // FIRST 1 stops at one matching row; with no row the scalar is null and the answer is false.
    return !db::Query::scalar(m_conn, QStringLiteral("SELECT FIRST 1 1 FROM REPORTS WHERE \"TYPE\"=:iType"),
                              {{QStringLiteral("iType"), kind}})
                .isNull();
}

bool ReportStore::exists(const QString& name) const {
    if (tooLong(name)) return false;
    return !db::Query::scalar(m_conn, QStringLiteral("SELECT 1 FROM REPORTS WHERE REPORTNAME=:sName"),
                              {{kName, name}})
                .isNull();
}

bool ReportStore::load(const QString& name, QByteArray* bytes) const {
    if (tooLong(name)) return false;
    const db::RowSet rs = db::Query::select(
        m_conn, QStringLiteral("SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME=:sName"), {{kName, name}});
    // With no row, *bytes is left as it was.
    if (rs.rows.isEmpty()) return false;
    *bytes = rs.rows[0][0].toByteArray();
    return true;
}

bool ReportStore::save(const QString& name, const QByteArray& bytes) {
    if (tooLong(name)) return false;
    db::Query q(m_conn);
    // Only the blob changes; a count of 0 means there is no template by that name.
    return q.exec(QStringLiteral("UPDATE REPORTS SET REPORTOBJ=:oBytes WHERE REPORTNAME=:sName"),
                  {{QStringLiteral("oBytes"), bytes}, {kName, name}}) > 0;
}

void ReportStore::add(int kind, const QString& name, const QByteArray& bytes, int orderNo, bool visible) {
    // The name is trimmed both for the length check and for the stored value, so "  A " is stored
    // as "A"; the database is left to reject a name that is already taken.
    checkLength(name.trimmed());
    db::Query q(m_conn);
    q.exec(QStringLiteral("INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, \"TYPE\") "
                          "VALUES (:sName, :bVisible, :oBytes, :iOrder, :iType)"),
           {{kName, name.trimmed()},
            {QStringLiteral("bVisible"), visible},
            {QStringLiteral("oBytes"), bytes},
            {QStringLiteral("iOrder"), orderNo},
            {QStringLiteral("iType"), kind}});
}

bool ReportStore::rename(const QString& name, const QString& newName) {
    const QString to = newName.trimmed();
    // The new name is trimmed but the old one is compared as given, so renaming "A" to " A "
    // returns false without running a query.
    if (to.isEmpty() || to == name) return false;
    // The new name is checked before the old one, so an over-long new name throws even when the
    // old name could not exist.
    checkLength(to);
    if (tooLong(name)) return false;
    db::Query q(m_conn);
    return q.exec(QStringLiteral("UPDATE REPORTS SET REPORTNAME=:sNew WHERE REPORTNAME=:sName"),
                  {{QStringLiteral("sNew"), to}, {kName, name}}) > 0;
}

bool ReportStore::setOrderNo(const QString& name, int orderNo) {
    if (tooLong(name)) return false;
    db::Query q(m_conn);
    return q.exec(QStringLiteral("UPDATE REPORTS SET ORDERNO=:iOrder WHERE REPORTNAME=:sName"),
                  {{QStringLiteral("iOrder"), orderNo}, {kName, name}}) > 0;
}

bool ReportStore::setVisible(const QString& name, bool visible) {
    if (tooLong(name)) return false;
    db::Query q(m_conn);
    return q.exec(QStringLiteral("UPDATE REPORTS SET ISVISIBLE=:bVisible WHERE REPORTNAME=:sName"),
                  {{QStringLiteral("bVisible"), visible}, {kName, name}}) > 0;
}

bool ReportStore::remove(const QString& name) {
    if (tooLong(name)) return false;
    db::Query q(m_conn);
    return q.exec(QStringLiteral("DELETE FROM REPORTS WHERE REPORTNAME=:sName"), {{kName, name}}) > 0;
}

bool ReportStore::exportFile(const QString& name, const QString& path, QString* error) const {
    QByteArray bytes;
    if (!load(name, &bytes)) {
        *error = QStringLiteral("没有报表“%1”").arg(name);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file at path as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

bool ReportStore::readFile(const QString& path, QByteArray* bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    return true;
}

} // namespace cl
