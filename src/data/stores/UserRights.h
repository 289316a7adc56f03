#pragma once
// The logged-in operator's module rights (rows of ZlUserModule), and the two rules that apply
// them: menu entries by name, and a window's controls by name under the window's module row.
// Pure data: the widget side lives in ui/RightsApply.
#include "data/driver/FbDatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace cl {

struct RightRow {
    int mainKey = 0;
    int upKey = 0;
    QString moduleEnName;
    bool canPop = false;
    bool ifForm = false;
};

class UserRights {
public:
    // Loads the rows of the operator; the administrator (code "admin" in any case) loads nothing
    // and is never restricted.
    void load(db::Connection& conn, const QString& userCode);
    void setRows(const QString& userCode, const QVector<RightRow>& rows);
    bool isAdmin() const { return m_admin; }
    const QVector<RightRow>& rows() const { return m_rows; }

    // Menu rule: for a main-menu entry name, whether it is enabled; nullopt when no IFFORM=1
    // row names it (the entry keeps its designed state). Always nullopt for the administrator.
    std::optional<bool> menuEntryEnabled(const QString& entryName) const;
    // Window rule: names of the window's controls (child rows of the window's module row) that
    // the operator may not use. Empty for the administrator or an unknown module.
    QStringList deniedControls(const QString& moduleName) const;

private:
    bool m_admin = true;
    QVector<RightRow> m_rows;
};

// The administrator is the operator whose code, lower-cased, is "admin".
bool isAdminCode(const QString& userCode);

} // namespace cl
