#include "data/sets/AccountSets.h"

#include "core/AccountSetName.h"
#include "core/Defaults.h"
#include "core/PasswordHash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace cl {

namespace {

// isc_io_error: the engine could not open the file (for a catalogue name that is not there).
constexpr long kIoError = 335544344L;

const QString kNameWarning = QStringLiteral("请输入账套名称，请使用数字或字母。");

// Whether data/ holds a file that is name + ".FDB" without regard to case. Account-set names are
// told apart without regard to case on every system, so "ZIZIDO" meets the template ziZido.FDB
// and "abc" meets ABC.fdb also where the file system would keep both.
bool fileTakenIgnoringCase(const ProgramDir& dir, const QString& name) {
    const QString wanted = QFileInfo(dir.accountSetFile(name)).fileName();
    if (QFile::exists(dir.accountSetFile(name))) return true;
    const QStringList files = QDir(dir.dataDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Whether the name's file is the template every account set is copied from.
bool isTemplateFile(const ProgramDir& dir, const QString& name) {
    return QFileInfo(dir.accountSetFile(name))
               .fileName()
               .compare(QFileInfo(dir.templateFile()).fileName(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isKnownDbType(int value) {
    return value == int(DbType::Local) || value == int(DbType::Lan) || value == int(DbType::Cloud);
}

void AccountSetCatalogue::openLocal(const ProgramDir& dir) {
    db::ConnectParams p;
    p.database = dir.catalogueFile();
    m_conn.open(p);
}

void AccountSetCatalogue::openRemote(const db::ConnectParams& server, const QString& serverFolder) {
    // The client cannot list the server's folder: it tries the catalogue's names in the order the
    // server host's own lookup prefers them, going on only while the file is not there.
    db::ConnectParams p = server;
    std::optional<db::DbError> first;
    for (const QString& name : ProgramDir::catalogueNames()) {
        p.database = serverFolder.trimmed() + name;
        try {
            m_conn.open(p);
            return;
        } catch (const db::DbError& e) {
            if (!first) first = e;
            if (e.gdsCode() != kIoError) break;
        }
    }
    throw *first;
}

QVector<AccountSetRow> AccountSetCatalogue::list(const QString& cloudKey) {
    db::RowSet rs;
    if (cloudKey.isEmpty()) {
        rs = db::Query::select(m_conn,
                               "SELECT ID, DBPWD, DBNAME , DBDATE , DBNOTE  FROM MUTILDBTABLE ORDER BY ID");
    } else {
        rs = db::Query::select(
            m_conn,
            "SELECT a.ID, a.DBPWD, a.DBName, a.DBDate , a.DBNote FROM MutilDBTable a, ZlCustom b "
            "where a.UID=b.iID AND b.UKEY=:sKey ORDER BY a.ID",
            {{"sKey", cloudKey}});
    }
    QVector<AccountSetRow> rows;
    rows.reserve(rs.rows.size());
    for (const auto& r : rs.rows) {
        AccountSetRow row;
        row.id = r[0].toInt();
        row.password = r[1].toString();
        row.name = r[2].toString();
        row.date = r[3].toDate();
        row.note = r[4].toString();
        rows.append(row);
    }
    return rows;
}

Outcome AccountSetCatalogue::create(const ProgramDir& dir, const QString& rawName, const QString& rawNote) {
    const QString name = rawName.trimmed();
    const QString note = rawNote.trimmed();
    if (name.isEmpty()) return Outcome::warn(kNameWarning, true);
    if (isBuiltInName(name))
        return Outcome::warn(QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。"), true);
    // The name becomes a file name: anything but a plain file name could reach outside data/.
    if (!isSafeFileName(name)) return Outcome::warn(kNameWarning, true);
    const QString file = dir.accountSetFile(name);
    if (fileTakenIgnoringCase(dir, name))
        return Outcome::warn(QStringLiteral("该账套文件已存在，请重新输入。"), true);
    // The catalogue keeps 1000 characters of a note; a longer one is refused before anything is made.
    if (note.size() > MaxAccountSetNoteLength)
        return Outcome::warn(QStringLiteral("账套备注不能超过%1个字符。").arg(MaxAccountSetNoteLength));

    if (!QFile::copy(dir.templateFile(), file)) return Outcome::error(QStringLiteral("建立账套失败。"));
    try {
        db::Query q(m_conn);
        q.exec(
            "INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (:sName, :dDate, :sPwd, :sNote)",
            {{"sName", name},
             {"dDate", QDate::currentDate()},
             {"sPwd", hashPassword(defaults::DatabasePassword)},
             {"sNote", note}});
    } catch (const db::DbError& e) {
        // Without its catalogue row the copy is unreachable; take it back.
        QFile::remove(file);
        return Outcome::error(QStringLiteral("建立账套失败。") + e.message());
    }
    return Outcome::success(QStringLiteral("建立账套成功。"));
}

Outcome AccountSetCatalogue::checkDelete(const ProgramDir& dir, const AccountSetRow* row) const {
    if (!row) return Outcome::warn(QStringLiteral("当前没有账套信息。"));
    const QString name = row->name.trimmed();
    if (name.isEmpty()) return Outcome::warn(QStringLiteral("请在列表中选择一个账套后点删除账套。"));
    if (!isSafeFileName(name) || isBuiltInName(name) || isTemplateFile(dir, name) ||
        !QFile::exists(dir.accountSetFile(name)))
        return Outcome::error(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    return {};
}

Outcome AccountSetCatalogue::remove(const ProgramDir& dir, const AccountSetRow& row, const QString& answer) {
    Outcome pre = checkDelete(dir, &row);
    if (!pre.ok()) return pre;
    if (!verifyPassword(answer.trimmed(), row.password.trimmed()))
        return Outcome::warn(QStringLiteral("您提供的账套密码不正确，不能删除。"));
    try {
        if (!QFile::remove(dir.accountSetFile(row.name.trimmed())))
            return Outcome::error(QStringLiteral("删除账套失败。"));
        db::Query q(m_conn);
        q.exec("DELETE FROM MUTILDBTABLE WHERE ID=:iID", {{"iID", row.id}});
    } catch (const db::DbError& e) {
        return Outcome::error(QStringLiteral("删除账套发生错误:") + e.message());
    }
    return {};
}

Outcome AccountSetCatalogue::checkChangePassword(const ProgramDir& dir, const AccountSetRow* row) const {
    if (!row) return Outcome::warn(QStringLiteral("当前没有账套信息。"));
    const QString name = row->name.trimmed();
    if (name.isEmpty()) return Outcome::warn(QStringLiteral("请选择一个账套。"));
    if (!isSafeFileName(name) || !QFile::exists(dir.accountSetFile(name)))
        return Outcome::error(QStringLiteral("当前选中的账套文件不存在。"));
    return {};
}

Outcome AccountSetCatalogue::changePassword(const AccountSetRow& row, const QString& oldPwd,
                                            const QString& newPwd, const QString& repeatPwd) {
    if (newPwd.trimmed() != repeatPwd.trimmed())
        return Outcome::warn(QStringLiteral("两次输入的新密码不一样，请重新输入。"));
    if (!verifyPassword(oldPwd.trimmed(), row.password.trimmed()))
        return Outcome::warn(QStringLiteral("输入的账套旧密码不正确，请重试。"));
    try {
        db::Query q(m_conn);
        q.exec("UPDATE MUTILDBTABLE SET DBPWD=:sPwd WHERE ID=:iID",
               {{"sPwd", hashPassword(newPwd.trimmed())}, {"iID", row.id}});
    } catch (const db::DbError& e) {
        return Outcome::error(QStringLiteral("修改失败：") + e.message());
    }
    return Outcome::success(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
}

} // namespace cl
