/*
 * Implements the data module that holds the account-set connection and what is loaded with it. One
 * Tdm is registered process-wide through setDm and reached through dm(). connect attaches locally,
 * over the LAN or to the cloud server, then InitVar checks or upgrades the schema and caches the
 * company record and the field captions. Later calls reuse that connection. Code generation reads
 * the current maximum for a prefix, lookups run one-row queries, captions are filtered in memory,
 * and WriteLog inserts into the log table without ever throwing.
 */
#include "data/UnitDm.h"

#include "data/driver/EngineErrors.h"
#include "data/sets/SchemaUpgrade.h"

#include "core/AccountSetName.h"
#include "core/CodeRules.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "core/TextCodec.h"

#include <QFile>
#include <QRegularExpression>

namespace cl {

namespace {

// A null or missing value becomes an empty string.
QString trimmedText(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

namespace {
// The registered module; not owned here, and cleared by the destructor of the Tdm it points at.
Tdm* g_dm = nullptr;
}

Tdm& dm() {
    // Raises DbError, so callers that already handle database failures also handle a module that
    // was never set.
    if (!g_dm) throw db::DbError(QStringLiteral("数据模块未创建。"));
    return *g_dm;
}
bool hasDm() {
    return g_dm != nullptr;
}
void setDm(Tdm* module) {
    g_dm = module;
}

Tdm::Tdm(const ProgramDir& dir) : m_dir(dir), m_ini(dir.iniFile()) {}

Tdm::~Tdm() {
    // Clears the registration only when it is this object, so destroying another Tdm leaves the
    // registered one in place.
    if (g_dm == this) g_dm = nullptr;
    m_conn.close();
}

void Tdm::checkIdentifier(const QString& name) {
    // Table and column names are spliced into SQL text, so only plain identifiers pass: "ZlSpInfo"
    // is accepted, while "a;b" or "Sp Code" throws.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!re.match(name).hasMatch()) throw db::DbError(QStringLiteral("无效的表名或字段名：") + name);
}

// ---------------------------------------------------------------- connection

ConnectOutcome Tdm::connect(int dbType, const QString& name, const QString& folder) {
    // Name and folder are stored trimmed before the attempt, so they stay set even when connecting
    // fails.
    accountSetName = name.trimmed();
    serverFolder = folder.trimmed();
    ConnectOutcome out;
    // An unknown type ends the program without touching the connection.
    if (!isKnownDbType(dbType)) {
        out.next = ConnectOutcome::EndProgram;
        out.message = QStringLiteral("没有该软件连接类型");
        return out;
    }
    const bool local = dbType == int(DbType::Local);
    try {
        if (local)
            ConnToLocalFireBird(accountSetName);
        else if (dbType == int(DbType::Lan))
            ConnToNetFireBird(accountSetName, serverFolder);
        else
            ConnToYunFireBird(accountSetName, serverFolder);
    } catch (const db::DbError& e) {
        // Closes any half-made attachment. The next screen depends on the site: local ends the
        // program, LAN opens the network settings, and anything else opens the cloud settings.
        m_conn.close();
        out.next = local ? ConnectOutcome::EndProgram
                         : (dbType == int(DbType::Lan) ? ConnectOutcome::ShowNetConfig
                                                       : ConnectOutcome::ShowYunConfig);
        out.message = e.message();
        return out;
    }
    // A file that opens but is no account set (the catalogue, an older file lacking tables) or a
    // link that drops right after connecting fails here; the program then ends with the reason.
    try {
        // Every failure while loading the set ends the program, with the connection closed.
        InitVar();
    } catch (const schema::Refused& e) {
        // Said first and alone: what to do with the set (upgrade it on the server, install the newer program).
        m_conn.close();
        out.next = ConnectOutcome::EndProgram;
        out.message = e.message();
        return out;
    } catch (const db::DbError& e) {
        m_conn.close();
        out.next = ConnectOutcome::EndProgram;
        // Other database errors get a loading prefix; a schema refusal above is passed on
        // unchanged.
        out.message = QStringLiteral("载入账套信息失败。") + e.message();
        return out;
    }
    return out;
}

void Tdm::ConnToLocalFireBird(const QString& name) {
    const QString file = m_dir.accountSetFile(name);
    // An unsafe name gets the same message as a missing file and never reaches the file system.
    if (!isSafeFileName(name) || !QFile::exists(file))
        throw db::DbError(QStringLiteral("账套文件不存在，不能启动应用程序！"));
    ProgressScope progress(QStringLiteral("正在连接到账套文件..."));
    db::ConnectParams p;
    // Only the database is set; with server and protocol empty, attachString yields the bare path
    // for the embedded engine.
    p.database = file;
    try {
        m_conn.open(p);
    } catch (const db::DbError& e) {
        // The original SQL and engine codes are kept, so the rethrown error still classifies like
        // the first one.
        throw db::DbError(QStringLiteral("连接到账套文件失败。") +
                              db::adviseEngineError(e.message(), db::EngineSite::Local),
                          e.sqlCode(), e.gdsCode());
    }
}

void Tdm::ConnToNetFireBird(const QString& name, const QString& folder) {
    ProgressScope progress(QStringLiteral("正在连接到账套..."));
    const SysSettings s = loadServerSettings(m_ini);
    db::ConnectParams p;
    p.protocol = QStringLiteral("TCPIP");
    // Server and port are joined with '/', e.g. "srv" and "3050" give "srv/3050".
    p.server = s.serverIP.trimmed() + '/' + s.serverPort.trimmed();
    p.userName = s.loginNetName.trimmed();
    p.password = s.serverPassword.trimmed();
    // The folder is concatenated directly: "D:/data/" plus "A01" gives "D:/data/A01.FDB", so the
    // folder needs its trailing separator.
    p.database = folder.trimmed() + name.trimmed() + QStringLiteral(".FDB");
    try {
        m_conn.open(p);
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("连接到远程服务器失败。") +
                              db::adviseEngineError(e.message(), db::EngineSite::Server),
                          e.sqlCode(), e.gdsCode());
    }
}

void Tdm::ConnToYunFireBird(const QString& name, const QString& folder) {
    ProgressScope progress(QStringLiteral("正在连接到账套..."));
    // The server entry is decoded from the ini file; a bad key fails before any network attempt.
    const CloudKey key = decodeCloudKey(m_ini.readString(sysset::SectionServer, sysset::UKEY));
    if (!key.ok) throw db::DbError(QStringLiteral("连接到远程服务器失败。") + key.error);
    db::ConnectParams p;
    p.protocol = QStringLiteral("TCPIP");
    // The cloud port is fixed, whereas the LAN port comes from the settings.
    p.server = key.host.trimmed() + QStringLiteral("/9291");
    p.userName = QStringLiteral("SYSDBA");
    p.password = key.password.trimmed();
    p.database = folder.trimmed() + name.trimmed() + QStringLiteral(".FDB");
    try {
        m_conn.open(p);
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("连接到远程服务器失败。") +
                              db::adviseEngineError(e.message(), db::EngineSite::Server),
                          e.sqlCode(), e.gdsCode());
    }
}

void Tdm::InitVar() {
    ProgressScope progress(QStringLiteral("正在载入软件环境信息..."));
    // Settings are loaded, or created, before the schema check runs.
    m_settings = loadOrCreateSysSettings(m_ini, m_dir.path());

    // Before the set is read: one of a newer program is refused; an older one is upgraded here in
    // local mode (backed up first; the day totals, for one, are filled from its bills, which takes
    // a while on a large set), or refused with the command that upgrades it on the server.
    progress.setText(QStringLiteral("正在检查账套版本..."));
    // Upgrading in place is allowed only when the connection has no server, i.e. a local
    // attachment.
    const schema::Result upgraded =
        schema::openAccountSet(m_conn, accountSetName, m_conn.params().server.isEmpty(), m_dir.backupDir());

    progress.setText(QStringLiteral("正在载入全局信息..."));
    // Reset first, so a set without a ZlCompany row does not keep the previous set's company.
    m_company = CompanyInfo();
    db::Query q(m_conn);
    q.exec(QStringLiteral("SELECT * FROM ZlCompany"));
    if (q.next()) {
        m_company.name = trimmedText(q.value("CompanyName"));
        m_company.addr = trimmedText(q.value("CompanyAddr"));
        m_company.phone = trimmedText(q.value("CompanyPhone"));
        m_company.fax = trimmedText(q.value("CompanyFax"));
        m_company.man = trimmedText(q.value("CompanyMan"));
        m_company.email = trimmedText(q.value("CompanyEmail"));
        m_company.url = trimmedText(q.value("CompanyURL"));
        m_company.note = trimmedText(q.value("CompanyNote"));
        m_company.yb = trimmedText(q.value("CompanyYB"));
    }
    q.close();
    // A non-empty backup path means an upgrade happened; only then is it logged.
    if (!upgraded.backup.isEmpty())
        WriteLog(QStringLiteral("账套已从版本%1升级到版本%2，升级前的备份：%3")
                     .arg(upgraded.before.version)
                     .arg(upgraded.before.latest)
                     .arg(upgraded.backup));

    progress.setText(QStringLiteral("正在载入自定义字段信息..."));
    const db::RowSet rs = db::Query::select(m_conn, QStringLiteral("SELECT * FROM SYSFIELDINFO"));
    // A missing column gives -1, and QVector::value(-1) returns an empty QVariant, so that caption
    // part stays empty.
    const int cTable = rs.indexOf("FTABLENAME"), cField = rs.indexOf("FFIELDNAME"),
              cShow = rs.indexOf("SHOWNAME"), cFlag = rs.indexOf("FLAG");
    // Captions are replaced, not merged, on every load.
    m_captions.clear();
    m_captions.reserve(rs.rows.size());
    for (const auto& r : rs.rows)
        m_captions.append({r.value(cTable).toString(), r.value(cField).toString(), r.value(cShow).toString(),
                           r.value(cFlag).toString()});
}

// ---------------------------------------------------------------- numbers and codes

QString Tdm::lastCodeSql(const QString& table, const QString& column) {
    // Both names go into the SQL text; only the prefix travels as a parameter.
    checkIdentifier(table);
    checkIdentifier(column);
    // STARTING WITH a parameter is a range on the column's index, so only the rows of the prefix
    // are read; a LIKE pattern in a parameter is not (it might begin with a wildcard) and made
    // every new number read the whole table.
    return "SELECT MAX(" + column + ") AS MAXNO FROM " + table + " WHERE " + column +
           " STARTING WITH :sPrefix";
}

QString Tdm::maxCodeLike(const QString& table, const QString& column, const QString& prefix) {
    // MAX over no matching rows is NULL, which becomes an empty string for the code helpers.
    return db::Query::scalar(m_conn, lastCodeSql(table, column), {{"sPrefix", prefix}}).toString();
}

QString Tdm::GetBillCode(const QString& table, const QString& column, const QString& header,
                         const QDate& today) {
    const QString h = header.trimmed();
    // A blank table, column or header returns empty without querying.
    if (table.trimmed().isEmpty() || column.trimmed().isEmpty() || h.isEmpty()) return {};
    const QString prefix = billPrefix(h, today);
    const QString max = maxCodeLike(table, column, prefix);
    const auto code = nextBillCode(prefix, max);
    // When nextBillCode cannot continue from the current maximum, the maximum is named in the
    // error.
    if (!code) throw db::DbError(QStringLiteral("无法从单据号生成新单号：") + max);
    return *code;
}

QString Tdm::GetAutoCode(const QString& table, const QString& column, const QString& prefix) {
    const QString letter = prefix.trimmed();
    if (table.trimmed().isEmpty() || column.trimmed().isEmpty() || letter.isEmpty()) return {};
    std::optional<QString> code;
    try {
        code = nextAutoCode(letter, maxCodeLike(table, column, letter));
    } catch (const db::DbError&) {
        // A database failure is treated like a code that cannot be derived: the user is told, and
        // an empty code is returned.
        code.reset();
    }
    if (!code) {
        ShowInfoMsg(QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"),
                    QStringLiteral("友情提示"));
        return {};
    }
    return *code;
}

QString Tdm::insertWithFreshCode(const std::function<QString()>& nextCode,
                                 const std::function<void(const QString&)>& insert, int attempts) {
    // Each try takes a fresh code. A unique violation retries until attempts is reached, and any
    // other error is rethrown at once. With attempts 3, violations on tries 1 and 2 retry, and a
    // third one is rethrown; attempts of 1 or less means one try.
    for (int i = 1;; ++i) {
        const QString code = nextCode();
        try {
            insert(code);
            return code;
        } catch (const db::DbError& e) {
            if (!e.isUniqueViolation() || i >= attempts) throw;
        }
    }
}

// ---------------------------------------------------------------- lookups

bool Tdm::CheckStock(const QString& spCode, const QString& ckName, Decimal qty) {
    // A row comes back only when that item's stock in that warehouse is below qty, with NULL stock
    // counted as 0. So true means a shortage, and a missing stock row gives false.
    return !db::Query::scalar(
                m_conn,
                QStringLiteral("SELECT FIRST 1 1 FROM StockInfo WHERE SpCode=:sCode AND CKNAME=:sname AND "
                               "COALESCE(SpQty,0)<:sQty"),
                {{"sCode", spCode.trimmed()},
                 {"sname", ckName.trimmed()},
                 {"sQty", QVariant::fromValue(qty)}})
                .isNull();
}

bool Tdm::HaveValue(const QString& table, const QString& column, const QString& value) {
    checkIdentifier(table);
    checkIdentifier(column);
    // FIRST 1 stops at the first match; any row means the value exists.
    return !db::Query::scalar(m_conn, "SELECT FIRST 1 1 FROM " + table + " WHERE " + column + "=:sValue",
                              {{"sValue", value.trimmed()}})
                .isNull();
}

QString Tdm::GetDefaultEmp() {
    // With manType set, the current user is returned without a query.
    if (m_settings.manType) return userName;
    const QVariant v =
        db::Query::scalar(m_conn, QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpName=:sName"),
                          {{"sName", m_settings.defaultEmp.trimmed()}});
    return v.toString();
}

QString Tdm::GetDefaultCK() {
    const QVariant v =
        db::Query::scalar(m_conn, QStringLiteral("SELECT CKName FROM ZLCKINFO WHERE CKName=:sName"),
                          {{"sName", m_settings.defaultCK.trimmed()}});
    return v.toString();
}

QString Tdm::GetDepotName(int id) {
    return trimmedText(db::Query::scalar(
        m_conn, QStringLiteral("SELECT ClassName FROM ZlEmployeeClass WHERE id=:iID"), {{"iID", id}}));
}

QString Tdm::GetZlClassCodeAndName(const QString& classTable, int id) {
    checkIdentifier(classTable);
    const db::RowSet rs =
        db::Query::select(m_conn, "SELECT ClassName FROM " + classTable + " WHERE ID=:iID", {{"iID", id}});
    // For example, id 12 with class name "Shoes " gives "12)Shoes".
    return rs.rows.isEmpty() ? QString() : QString::number(id) + ')' + trimmedText(rs.rows.first().value(0));
}

// ---------------------------------------------------------------- captions

namespace {
bool matches(const FieldCaption& c, const CaptionFilter& f) {
    // An empty table or field in the filter matches anything. Flag is compared only when flagSet,
    // so an empty flag can be demanded. Stored values are trimmed, filter values are not, and
    // comparison ignores case.
    if (!f.table.isEmpty() && c.table.trimmed().compare(f.table, Qt::CaseInsensitive) != 0) return false;
    if (f.flagSet && c.flag.trimmed().compare(f.flag, Qt::CaseInsensitive) != 0) return false;
    if (!f.field.isEmpty() && c.field.trimmed().compare(f.field, Qt::CaseInsensitive) != 0) return false;
    return true;
}
} // namespace

QString Tdm::GetFieldInfo(const CaptionFilter& filter) const {
    // The first match in load order wins; showName is returned untrimmed.
    for (const FieldCaption& c : m_captions)
        if (matches(c, filter)) return c.showName;
    return {};
}

void Tdm::GetFieldInfo(const CaptionFilter& filter,
                       const std::function<void(const QString&, const QString&)>& apply) const {
    for (const FieldCaption& c : m_captions)
        if (matches(c, filter)) apply(c.field.trimmed(), c.showName.trimmed());
}

// ---------------------------------------------------------------- log and warning

void Tdm::WriteLog(const QString& text) noexcept {
    // Every exception is swallowed, so logging cannot abort the operation that called it.
    try {
        db::Query q(m_conn);
        q.exec(QStringLiteral(
                   "INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04) VALUES (:sName, :sTime, :sText)"),
               {{"sName", userName}, {"sTime", nowStamp()}, {"sText", text.trimmed()}});
    } catch (...) {
        // the log never interrupts the caller
    }
}

bool Tdm::IfShowStockWarning() {
    // Rows are kept in m_warningRows for later display. Only active items count, and a low or high
    // limit of 0 is ignored.
    m_warningRows = db::Query::select(
        m_conn,
        QStringLiteral("SELECT b.SpCode, b.SpName, b.SpKg,b.SpDW, b.SpColor, b.SpPinPai, b.SpSn, a.SpLow, "
                       "a.SpHi, b.ckname, b.SpQty FROM ZlSpInfo a, StockInfo b WHERE a.SpState=true and "
                       "a.SpCode=b.SpCode and (((COALESCE(b.SpQty,0) < COALESCE(a.SpLow,0)) and "
                       "(COALESCE(a.Splow,0)<>0)) OR ((COALESCE(b.SpQty,0) > COALESCE(a.SpHi,0)) and "
                       "(COALESCE(a.SpHI,0) <> 0)))"));
    return !m_warningRows.rows.isEmpty();
}

// ---------------------------------------------------------------- calculated fields

QVariant Tdm::NoGet(const QVariant& ysMoney, const QVariant& getedMoney) {
    // A null receivable gives null; a null received amount counts as zero, so 100.00 and null give
    // 100.00.
    if (ysMoney.isNull()) return {};
    const Decimal ys = Decimal::fromVariant(ysMoney);
    const Decimal geted = getedMoney.isNull() ? Decimal() : Decimal::fromVariant(getedMoney);
    return QVariant::fromValue(ys - geted);
}

QVariant Tdm::StockMoney(const QVariant& spQty, const QVariant& spPrice) {
    // Either operand null gives null; otherwise an exact decimal product.
    if (spQty.isNull() || spPrice.isNull()) return {};
    return QVariant::fromValue(Decimal::fromVariant(spQty) * Decimal::fromVariant(spPrice));
}

} // namespace cl
