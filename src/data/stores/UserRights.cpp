/*
 * Holds an operator's module rights and answers menu and window checks from them. load reads rows
 * only for a non-administrator and hands them to setRows. setRows clears them again for the
 * administrator code, so both queries find nothing to restrict in that case.
 */
#include "data/stores/UserRights.h"

namespace cl {

bool isAdminCode(const QString& userCode) {
    // Surrounding spaces and case are ignored, so " ADMIN " also counts as the administrator.
    return userCode.trimmed().toLower() == QLatin1String("admin");
}

void UserRights::load(db::Connection& conn, const QString& userCode) {
    QVector<RightRow> rows;
    if (!isAdminCode(userCode)) {
        const db::RowSet rs = db::Query::select(
            conn,
            QStringLiteral(
                "Select MAINKEY, UPKEY, ModuleEnName,CanPop, IFFORM from ZlUserModule Where UserCode=:sCode"),
            {{"sCode", userCode.trimmed()}});
        rows.reserve(rs.rows.size());
        for (const auto& r : rs.rows)
            rows.append({r[0].toInt(), r[1].toInt(), r[2].toString().trimmed(), r[3].toInt() == 1,
                         r[4].toInt() == 1});
    }
    setRows(userCode, rows);
}

void UserRights::setRows(const QString& userCode, const QVector<RightRow>& rows) {
    m_admin = isAdminCode(userCode);
    m_rows = m_admin ? QVector<RightRow>() : rows;
}

std::optional<bool> UserRights::menuEntryEnabled(const QString& entryName) const {
    if (m_admin) return std::nullopt;
    std::optional<bool> result;
    for (const RightRow& r : m_rows)
        if (r.ifForm && r.moduleEnName.compare(entryName, Qt::CaseInsensitive) == 0) result = r.canPop;
    return result;
}

QStringList UserRights::deniedControls(const QString& moduleName) const {
    QStringList denied;
    if (m_admin) return denied;
    const RightRow* own = nullptr;
    for (const RightRow& r : m_rows)
        if (r.moduleEnName.compare(moduleName, Qt::CaseInsensitive) == 0) {
            own = &r;
            break;
        }
    if (!own) return denied;
    for (const RightRow& r : m_rows)
        if (r.upKey == own->mainKey && !r.canPop) denied << r.moduleEnName;
    return denied;
}

} // namespace cl
