// chenglan-admin: headless administration of a program directory, for scripts and scheduled jobs.
//
// Where the account sets are, as the program finds them: the program directory's own files, or,
// when its SysSet.ini is set to LAN mode, the Firebird server of the Servercfg keys, the data
// folder being the one the directory service on that host answers. `--server HOST/PORT` names a
// server instead (login from ISC_USER/ISC_PASSWORD, else the Servercfg keys), `--folder DIR` the
// server's data folder (else asked from the service, at [Servercfg] ServicePort (9290) or
// `--service-port N`; its key for backups from [Servercfg] ServiceKey or CHENGLAN_SERVICE_KEY).
// On a server, init, create and restore are refused, as in the program's LAN mode: they are run
// on the server host in its program folder.
//
//   chenglan-admin [--home DIR] init
//   chenglan-admin [--home DIR] create NAME [--note TEXT]
//   chenglan-admin [--home DIR] list
//   chenglan-admin [--home DIR] sql NAME STATEMENT
//   chenglan-admin [--home DIR] reindex NAME
//   chenglan-admin [--home DIR] [--user NAME] audit NAME BILLCODE [--allow-negative]
//     with iStockTip on, a bill short of stock is refused (the shortfall printed) unless
//     --allow-negative is given
//   chenglan-admin [--home DIR] [--user NAME] unaudit NAME BILLCODE
//   chenglan-admin [--home DIR] verify NAME
//   chenglan-admin [--home DIR] recompute NAME
//   chenglan-admin [--home DIR] retotal NAME
//   chenglan-admin [--home DIR] backup NAME FILE
//   chenglan-admin [--home DIR] restore NAME FILE
//   chenglan-admin verify-backup FILE
//   chenglan-admin [--home DIR] [--user NAME] import NAME products|partners|employees FILE [--class ID]
//   [--sheet NAME]
//   chenglan-admin [--home DIR] print NAME KIND BILLCODE --pdf FILE [--template NAME]
//   chenglan-admin [--home DIR] upgrade NAME|--all [--backup DIR]
//     KIND: outbound|inbound|transfer|stocktake or the report kind 0, 12, 20, 19
//   any of them with [--server HOST/PORT] [--folder DIR] [--service-port N]
//   chenglan-admin --server HOST/PORT --folder DIR dbuser [NAME]
//     on the server host, with the administrator's login in ISC_USER/ISC_PASSWORD: creates the
//     clients' database user (default CHENGLAN; its password from CHENGLAN_DBUSER_PASSWORD or the
//     first line of standard input) and grants it the catalogue's list, every account set and
//     the template
//
// Errors go to stderr with a non-zero exit status.
#include "core/AccountSetName.h"
#include "core/Decimal.h"
#include "core/IMCode.h"
#include "core/IniFile.h"
#include "core/ServiceKey.h"
#include "core/SysSet.h"
#include "data/ProgramDir.h"
#include "data/ProgramDirHome.h"
#include "data/UnitDm.h"
#include "data/bills/BillReports.h"
#include "data/bills/BillStore.h"
#include "data/driver/EngineErrors.h"
#include "data/driver/EngineLock.h"
#include "data/driver/FbDatabase.h"
#include "data/import/ImportStore.h"
#include "data/queries/StockQueries.h"
#include "data/sets/AccountSets.h"
#include "data/sets/Backup.h"
#include "data/sets/BackupCheck.h"
#include "data/sets/DbUser.h"
#include "data/sets/DirServiceClient.h"
#include "data/sets/SchemaBuilder.h"
#include "data/sets/SchemaUpgrade.h"
#include "data/stores/SettingsStore.h"
#include "data/totals/MovementTotals.h"
#include "report/ReportRenderer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <termios.h>
#include <unistd.h>

using namespace cl;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

int fail(const QString& message, int code = 1) {
    QTextStream err(stderr);
    err << message << Qt::endl;
    return code;
}

QString usageText() {
    return QStringLiteral(
        "usage: chenglan-admin [--home DIR] init | create NAME [--note TEXT] | list | "
        "sql NAME STATEMENT | reindex NAME | [--user NAME] audit NAME BILLCODE [--allow-negative] | "
        "[--user NAME] unaudit NAME BILLCODE | verify NAME | recompute NAME | retotal NAME | backup NAME "
        "FILE | restore NAME FILE | verify-backup FILE | "
        "[--user NAME] import NAME products|partners|employees FILE [--class ID] [--sheet NAME] | "
        "print NAME KIND BILLCODE --pdf FILE [--template NAME] | upgrade NAME|--all [--backup DIR]\n"
        "       on a server: [--server HOST/PORT] [--folder DIR] [--service-port N] before the command\n"
        "       on the server host: --server HOST/PORT --folder DIR dbuser [NAME]\n"
        "       DIR: the program directory; default $CHENGLAN_HOME, else the program's own folder when "
        "writable, else ~/.local/share/chenglan");
}

int usage() {
    return fail(usageText(), 2);
}

QString cell(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.userType() == qMetaTypeId<Decimal>()) return v.value<Decimal>().toString();
    if (v.userType() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (v.userType() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.userType() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toHex());
    QString s = v.toString();
    s.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return s;
}

const QString kNoAccountSet = QStringLiteral("账套文件不存在，不能启动应用程序！");
const QString kServerSide = QStringLiteral("网络版请在服务器端的程序目录中执行此命令（%1）。");

// Where the commands find the account sets: the program directory's files, or a Firebird server
// reached as the program's LAN mode reaches it.
struct Place {
    ProgramDir dir;
    bool remote = false;
    db::ConnectParams server; // protocol, "host/port", login; the database is filled in per file
    QString folder;           // the server's data folder, ending with its path separator
    quint16 servicePort = sysset::DefaultServicePort; // the directory service on the server host
    QByteArray serviceKey;                            // its key, derived (see core/ServiceKey.h)

    db::ConnectParams file(const QString& fileName) const {
        db::ConnectParams p = server;
        p.database = folder + fileName;
        return p;
    }
};

// The options that say where the account sets are, taken out of `args`.
struct PlaceOptions {
    QString server, folder;
    quint16 servicePort = 0; // 0: [Servercfg] ServicePort of the settings file
    bool bad = false;
};

PlaceOptions takePlaceOptions(QStringList& args) {
    PlaceOptions o;
    for (const char* opt : {"--server", "--folder", "--service-port"}) {
        const int i = args.indexOf(QLatin1String(opt));
        if (i < 0) continue;
        if (i + 1 >= args.size() || args.at(i + 1).trimmed().isEmpty()) {
            o.bad = true;
            return o;
        }
        const QString value = args.at(i + 1).trimmed();
        if (QLatin1String(opt) == QLatin1String("--server")) {
            o.server = value;
        } else if (QLatin1String(opt) == QLatin1String("--folder")) {
            o.folder = value;
        } else {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                o.bad = true;
                return o;
            }
            o.servicePort = quint16(port);
        }
        args.remove(i, 2);
    }
    return o;
}

// The place of the commands: a server when --server is given or the settings file is in LAN
// mode, else the program directory. Throws db::DbError when the server's data folder cannot be
// learned from the directory service.
Place resolvePlace(const ProgramDir& dir, const PlaceOptions& o) {
    Place place{dir};
    const int dbType = readDbType(dir.iniFile());
    if (o.server.isEmpty() && dbType != sysset::DbTypeLan) {
        if (dbType == sysset::DbTypeCloud)
            throw db::DbError(QStringLiteral("云版账套不能用本命令管理，请用--server指定数据库服务器。"));
        return place;
    }
    const SysSettings s = loadServerSettings(IniFile(dir.iniFile()));
    place.remote = true;
    place.server.protocol = QStringLiteral("TCPIP");
    place.server.server =
        o.server.isEmpty() ? s.serverIP.trimmed() + QLatin1Char('/') + s.serverPort.trimmed() : o.server;
    // Passwords never travel on the command line, where other users of the host could read them.
    place.server.userName =
        qEnvironmentVariableIsSet("ISC_USER") ? qEnvironmentVariable("ISC_USER") : s.loginNetName.trimmed();
    place.server.password = qEnvironmentVariableIsSet("ISC_PASSWORD") ? qEnvironmentVariable("ISC_PASSWORD")
                                                                      : s.serverPassword.trimmed();
    place.servicePort = o.servicePort ? o.servicePort : s.servicePort;
    // The service's key, like the passwords, never comes from the command line.
    place.serviceKey = qEnvironmentVariableIsSet("CHENGLAN_SERVICE_KEY")
                           ? servicekey::derive(qEnvironmentVariable("CHENGLAN_SERVICE_KEY"))
                           : servicekey::fromStored(s.serviceKey);
    place.folder = o.folder;
    if (place.folder.isEmpty()) {
        const QString host = place.server.server.section(QLatin1Char('/'), 0, 0).trimmed();
        try {
            place.folder = db::askDataFolder(host, place.servicePort);
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("连接到远程服务器失败。无法从服务器取得数据目录：") +
                                  db::adviseServiceError(e.message()),
                              e.sqlCode(), e.gdsCode());
        }
    } else if (!place.folder.endsWith(QLatin1Char('/')) && !place.folder.endsWith(QLatin1Char('\\'))) {
        place.folder += QLatin1Char('/');
    }
    return place;
}

// Opens the account set `name` on `conn`; false, leaving `conn` closed, when the name is not a
// plain file name or (locally) there is no such file. A server that refuses throws db::DbError.
bool openAccountSet(const Place& place, const QString& name, db::Connection& conn) {
    const QString n = name.trimmed();
    if (!isSafeFileName(n)) return false;
    if (place.remote) {
        try {
            conn.open(place.file(n + QStringLiteral(".FDB")));
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("连接到远程服务器失败。") +
                                  db::adviseEngineError(e.message(), db::EngineSite::Server),
                              e.sqlCode(), e.gdsCode());
        }
        return true;
    }
    const QString file = place.dir.accountSetFile(n);
    if (!QFile::exists(file)) return false;
    db::ConnectParams p;
    p.database = file;
    conn.open(p);
    return true;
}

// The data module on the account set `name`, as a session of the program has it.
void openModule(const Place& place, Tdm& module, const QString& name) {
    if (!place.remote) {
        module.ConnToLocalFireBird(name.trimmed());
        return;
    }
    if (!openAccountSet(place, name, module.conn())) throw db::DbError(kNoAccountSet);
    module.accountSetName = name.trimmed();
    module.serverFolder = place.folder;
}

int cmdInit(const ProgramDir& dir) {
    const QStringList built = ensureDataFiles(dir);
    for (const QString& f : built)
        out() << "built " << f << Qt::endl;
    if (built.isEmpty()) out() << "data files present" << Qt::endl;
    return 0;
}

int cmdCreate(const ProgramDir& dir, const QString& name, const QString& note) {
    ensureDataFiles(dir);
    AccountSetCatalogue cat;
    cat.openLocal(dir);
    const Outcome o = cat.create(dir, name, note);
    if (!o.ok()) return fail(o.text);
    out() << o.text << Qt::endl;
    return 0;
}

int cmdList(const Place& place) {
    AccountSetCatalogue cat;
    if (place.remote) {
        try {
            cat.openRemote(place.server, place.folder);
        } catch (const db::DbError& e) {
            return fail(QStringLiteral("连接到远程服务器失败。") +
                        db::adviseEngineError(e.message(), db::EngineSite::Server));
        }
    } else {
        cat.openLocal(place.dir);
    }
    for (const AccountSetRow& r : cat.list())
        out() << r.name << '\t' << r.date.toString(QStringLiteral("yyyy-MM-dd")) << '\t' << r.note
              << Qt::endl;
    return 0;
}

int cmdSql(const Place& place, const QString& name, const QString& statement) {
    db::Connection conn;
    if (!openAccountSet(place, name, conn)) return fail(kNoAccountSet);
    db::Query q(conn);
    q.prepare(statement);
    const int affected = q.exec();
    if (!q.isSelect()) {
        out() << affected << Qt::endl;
        return 0;
    }
    QStringList header;
    for (const db::Column& c : q.columns())
        header << c.name;
    out() << header.join('\t') << Qt::endl;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.columns().size(); ++i)
            row << cell(q.value(i));
        out() << row.join('\t') << Qt::endl;
    }
    q.close();
    return 0;
}

// Recomputes IMCODE of every product, partner and employee from its name with the statements of
// the lists' pinyin entries, all in one transaction. Only rows whose stored code differs (a NULL
// code always does) are written; the number of rows written is printed.
int cmdReindex(const Place& place, const QString& name) {
    db::Connection conn;
    if (!openAccountSet(place, name, conn)) return fail(kNoAccountSet);
    struct Table {
        const char* select;
        const char* update;
    };
    static const Table tables[] = {
        {"select spcode, spname, imcode from zlspinfo", "update zlspinfo set imcode=:p1 where spcode=:p2"},
        {"select cuscode, cusname, imcode from zlcustom", "update zlcustom set imcode=:p1 where cuscode=:p2"},
        {"select empcode, empname, imcode from zlemployee",
         "update zlemployee set imcode=:p1 where empcode=:p2"},
    };
    db::Transaction tr(conn);
    qint64 changed = 0;
    for (const Table& t : tables) {
        QVector<QVector<QVariant>> rows;
        db::Query read(conn, tr);
        read.prepare(QString::fromLatin1(t.select));
        read.exec();
        while (read.next()) {
            const QString code = imCodeOf(read.value(1).toString());
            const QVariant stored = read.value(2);
            if (!stored.isNull() && stored.toString() == code) continue;
            rows.append({code, read.value(0)});
        }
        read.close();
        if (rows.isEmpty()) continue;
        db::Query write(conn, tr);
        write.prepare(QString::fromLatin1(t.update));
        changed += write.execBatch(rows);
    }
    tr.commit();
    out() << changed << Qt::endl;
    return 0;
}

// Audits or cancels the audit of one bill of any kind, through the bill store the windows use.
// The operator recorded as SHMAN is `user`. With iStockTip on in the program directory's settings,
// an audit that takes more out of a warehouse than it holds is refused, the short products
// printed, unless `allowNegative`.
int cmdAudit(const Place& place, const QString& name, const QString& billCode, const QString& user,
             bool audit, bool allowNegative) {
    Tdm module(place.dir);
    openModule(place, module, name);
    module.userName = user.trimmed();
    module.settings() = loadSysSettings(module.ini(), place.dir.path());
    bills::BillStore store(module);
    store.allowShortfall(allowNegative);
    BillKind kind;
    if (!store.findKind(billCode, kind)) return fail(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
    try {
        if (audit)
            store.audit(kind, billCode);
        else
            store.cancelAudit(kind, billCode);
    } catch (const bills::StockShortfall& e) {
        QStringList lines{QStringLiteral("单据%1的出库数量大于库存数量，未审核：").arg(billCode.trimmed())};
        for (const bills::StockShortage& s : e.shortages())
            lines << QStringLiteral("仓库：%1，商品【%2】%3")
                         .arg(s.warehouse, s.code, bills::shortageDetail(s, module.settings().countSet));
        lines << QStringLiteral("仍要审核（库存成为负数）请加 --allow-negative。");
        return fail(lines.join(QLatin1Char('\n')));
    } catch (const bills::BillStateChanged& e) {
        return fail(e.message());
    } catch (const db::DbError& e) {
        return fail((audit ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审失败。")) +
                    e.message());
    } catch (const DecimalError& e) {
        return fail((audit ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审失败。")) +
                    e.message());
    }
    out() << (audit ? QStringLiteral("审核成功") : QStringLiteral("去审成功。")) << Qt::endl;
    return 0;
}

// Recomputes every warehouse/product quantity from the audited bills and compares it with the
// stock table, then the day totals of the bill lines with the bills, changing nothing: one line
// per difference (a missing stock row shows as "-"), exit status 1 when there is any.
int cmdVerify(const Place& place, const QString& name) {
    Tdm module(place.dir);
    openModule(place, module, name);
    const QVector<bills::StockDifference> diffs = bills::verifyStock(module);
    for (const bills::StockDifference& d : diffs)
        out() << d.ckName << '\t' << d.spCode << '\t'
              << (d.storedExists ? d.stored.toString() : QStringLiteral("-")) << '\t' << d.computed.toString()
              << Qt::endl;
    // A set made before the totals has none to compare (they are installed when the program
    // opens it, or by retotal); verify changes nothing.
    QVector<totals::TotalDifference> sums;
    const bool haveTotals = totals::installed(module.conn());
    if (haveTotals) sums = totals::verify(module.conn());
    auto side = [](bool present, const Decimal& qty, const Decimal& money, int lines) {
        return present ? qty.toString() + QLatin1Char('/') + money.toString() + QLatin1Char('/') +
                             QString::number(lines)
                       : QStringLiteral("-");
    };
    for (const totals::TotalDifference& d : sums)
        out() << QStringLiteral("期间合计") << '\t'
              << (d.year ? QString::number(d.year) : d.date.toString(Qt::ISODate)) << '\t' << d.kind << '\t'
              << d.audit << '\t' << d.warehouse << '\t' << d.product << '\t' << d.partner << '\t' << d.handler
              << '\t' << side(d.stored, d.storedQty, d.storedMoney, d.storedLines) << '\t'
              << side(d.computed, d.computedQty, d.computedMoney, d.computedLines) << Qt::endl;
    if (!diffs.isEmpty()) return fail(QStringLiteral("库存与已审核单据不一致：共%1处。").arg(diffs.size()));
    if (!sums.isEmpty())
        return fail(QStringLiteral("期间合计与单据不一致：共%1处，可用 retotal 重新生成。").arg(sums.size()));
    out() << QStringLiteral("库存与已审核单据一致。") << Qt::endl;
    if (haveTotals) out() << QStringLiteral("期间合计与单据一致。") << Qt::endl;
    return 0;
}

// Fills the day totals of the bill lines again from the bills (after a difference that verify
// found), holding the bills reserved meanwhile.
int cmdRetotal(const Place& place, const QString& name) {
    Tdm module(place.dir);
    openModule(place, module, name);
    QString error;
    if (!totals::prepare(module.conn(), &error)) return fail(QStringLiteral("期间合计未能建立：") + error);
    totals::rebuild(module.conn());
    out() << QStringLiteral("期间合计已重新生成。") << Qt::endl;
    return 0;
}

// The stock view's "重新计算当前库存数量": every stock row with audited movements gets the quantity
// the audited bills imply, guarded against concurrent audits as on the page. One line per row it
// changed (warehouse, product, old and new quantity), then the count.
int cmdRecompute(const Place& place, const QString& name) {
    Tdm module(place.dir);
    openModule(place, module, name);
    const QVector<stock::QuantityChange> changes = stock::StockStore(module).recomputeQuantities();
    for (const stock::QuantityChange& c : changes)
        out() << c.key.ckName << '\t' << c.key.spCode << '\t' << c.before.toString() << '\t'
              << c.after.toString() << Qt::endl;
    out() << QStringLiteral("库存数量已重新计算：%1条记录已更改。").arg(changes.size()) << Qt::endl;
    return 0;
}

// Packs the account set into FILE (".fbz" appended when missing). The file is copied only when
// nothing else has it open (a running program or server holds it: use chenglan-server's backup
// then), checked to open as an account set, packed and the copy removed.
// On a server: the directory service makes a consistent packed backup through the Firebird server's
// own backup and sends it; it is written under a temporary name and renamed when complete.
int cmdBackupFromServer(const Place& place, const QString& name, QString file) {
    if (!isSafeFileName(name.trimmed())) return fail(kNoAccountSet);
    if (!file.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive)) file += QStringLiteral(".fbz");
    const QString host = place.server.server.section(QLatin1Char('/'), 0, 0).trimmed();
    QSaveFile packed(file);
    if (!packed.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("数据备份失败：") + packed.errorString());
    try {
        backup::downloadBackup(host, place.servicePort, place.serviceKey, name.trimmed(), packed, {});
    } catch (const db::DbError& e) {
        packed.cancelWriting();
        return fail(QStringLiteral("数据备份失败：") + db::adviseServiceError(e.message()));
    }
    if (!packed.commit()) return fail(QStringLiteral("数据备份失败：") + packed.errorString());
    out() << file << Qt::endl;
    return 0;
}

int cmdBackup(const ProgramDir& dir, const QString& name, QString file) {
    const QString source = dir.accountSetFile(name.trimmed());
    if (!isSafeFileName(name.trimmed()) || !QFile::exists(source)) return fail(kNoAccountSet);
    if (!file.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive)) file += QStringLiteral(".fbz");
    {
        db::Connection conn;
        db::ConnectParams p;
        p.database = source;
        conn.open(p);
        if (backup::otherAttachments(conn) > 0)
            return fail(QStringLiteral("账套正被其他连接使用，现在不能得到一致的备份。"));
    }
    const QString copy = file.left(file.size() - 4) + QStringLiteral(".copy.fdb");
    QString why;
    if (!backup::copyNew(source, copy, &why)) return fail(QStringLiteral("数据备份失败：") + why);
    const bool ok = backup::packVerified(copy, file, &why);
    QFile::remove(copy);
    if (!ok) return fail(QStringLiteral("备份失败。") + why);
    out() << file << Qt::endl;
    return 0;
}

// Replaces the account set by FILE (".fbz" packed or a database file), through a checked
// temporary file; the old account set stays as it was when anything fails.
int cmdRestore(const ProgramDir& dir, const QString& name, const QString& file) {
    const QString target = dir.accountSetFile(name.trimmed());
    if (!isSafeFileName(name.trimmed()) || !QFile::exists(target)) return fail(kNoAccountSet);
    if (!QFile::exists(file)) return fail(QStringLiteral("源文件不存在。"));
    backup::RestoreFailure failure;
    QString why;
    if (!backup::restoreAccountSet(file, target, {}, &failure, &why))
        return fail(QStringLiteral("恢复失败。") + why);
    out() << QStringLiteral("数据恢复成功。") << Qt::endl;
    return 0;
}

// Tests a packed backup without touching any account set: unpacked into a temporary folder,
// checked as a restore checks it, and its counts printed; exit status 1 when it is not sound.
int cmdVerifyBackup(const QString& file) {
    backup::SetCounts counts;
    QString why;
    if (!backup::checkBackup(file, &counts, &why)) return fail(QStringLiteral("备份文件检查失败：") + why);
    out() << QStringLiteral("备份文件完好：") << file << Qt::endl
          << QStringLiteral("单据\t%1").arg(counts.bills) << Qt::endl
          << QStringLiteral("单据明细\t%1").arg(counts.lines) << Qt::endl
          << QStringLiteral("商品\t%1").arg(counts.products) << Qt::endl
          << QStringLiteral("库存记录\t%1").arg(counts.stockRows) << Qt::endl;
    return 0;
}

// One line of standard input; typed at a terminal, it is asked for and not echoed.
QString readSecretLine(const QString& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    QTextStream err(stderr);
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        err << prompt << Qt::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const QString line = QTextStream(stdin).readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << Qt::endl;
    }
    return line;
}

// The clients' database user on the server (see data/sets/DbUser.h): created or given its new password
// through the server's catalogue, granted the catalogue's list, every account set it lists and the
// template, so sets made later by `create` carry the grant. The password never travels on the
// command line: CHENGLAN_DBUSER_PASSWORD, else the first line of standard input.
int cmdDbUser(const Place& place, const QString& rawName) {
    if (!place.remote)
        return fail(QStringLiteral("请用--server和--folder指定服务器上的Firebird数据库服务和数据目录。"));
    const QString name = rawName.trimmed().toUpper();
    if (!dbuser::isAcceptableName(name))
        return fail(QStringLiteral(
            "数据库用户名只能由字母开头的字母、数字和下划线组成（不超过31个），且不能是SYSDBA。"));
    QString password = qEnvironmentVariable("CHENGLAN_DBUSER_PASSWORD");
    if (password.isEmpty()) password = readSecretLine(QStringLiteral("数据库用户%1的密码：").arg(name));
    if (password.trimmed().isEmpty()) return fail(QStringLiteral("请输入数据库用户的密码。"));
    AccountSetCatalogue cat;
    cat.openRemote(place.server, place.folder);
    dbuser::createOrAlterUser(cat.connection(), name, password.trimmed());
    dbuser::grantCatalogueRead(cat.connection(), name);
    QStringList files{QFileInfo(place.dir.templateFile()).fileName()};
    for (const AccountSetRow& r : cat.list())
        if (isSafeFileName(r.name.trimmed())) files << r.name.trimmed() + QStringLiteral(".FDB");
    cat.close();
    for (const QString& file : files) {
        db::Connection target;
        target.open(place.file(file));
        out() << file << '\t' << dbuser::grantAccountSet(target, name) << Qt::endl;
    }
    out() << QStringLiteral("数据库用户%1已可使用。").arg(name) << Qt::endl;
    return 0;
}

// Brings account sets to this program's schema: NAME, or with --all the catalogue, the template
// and every set the catalogue lists. Each set that is behind is backed up first (locally a copy
// of the closed file, on a server the Firebird server's own backup, into --backup DIR: default
// the home's Backup folder, or on a server the folder "backup" beside the data folder), then the
// missing changes are applied; on a server the users that had rights on the set get them on its
// new objects. A set of a newer program is left alone and reported. One line per database.
int cmdUpgrade(const Place& place, QStringList args) {
    QString backupFolder;
    const int b = args.indexOf(QStringLiteral("--backup"));
    if (b >= 0) {
        if (b + 1 >= args.size()) return usage();
        backupFolder = args.at(b + 1);
        args.remove(b, 2);
    }
    if (args.size() != 1) return usage();
    if (backupFolder.isEmpty())
        backupFolder = place.remote ? QDir::cleanPath(place.folder + QStringLiteral("../backup")) : place.dir.backupDir();
    const bool all = args[0] == QLatin1String("--all");
    QStringList names{args[0].trimmed()};
    int failures = 0;
    auto report = [&](const QString& what, const QString& text) { out() << what << '\t' << text << Qt::endl; };
    auto refuse = [&](const QString& text) {
        fail(text);
        ++failures;
    };
    // The catalogue and the template hold no bills: upgraded without a backup.
    auto upgradePlain = [&](const QString& what, db::Connection& conn, schema::Target target) {
        try {
            const schema::Status st = schema::upgrade(conn, target);
            report(what, st.behind() ? QStringLiteral("已从版本%1升级到版本%2").arg(st.version).arg(st.latest)
                                     : QStringLiteral("已是版本%1").arg(st.latest));
        } catch (const schema::Newer& e) {
            refuse(schema::newerText(what, e.version, e.latest));
        }
    };
    if (all) {
        AccountSetCatalogue cat;
        if (place.remote)
            cat.openRemote(place.server, place.folder);
        else
            cat.openLocal(place.dir);
        upgradePlain(QStringLiteral("账套管理文件"), cat.connection(), schema::Target::Catalogue);
        names.clear();
        for (const AccountSetRow& r : cat.list())
            if (isSafeFileName(r.name.trimmed())) names << r.name.trimmed();
        cat.close();
        const QString templateName = QFileInfo(place.dir.templateFile()).fileName();
        db::Connection tpl;
        if (place.remote)
            tpl.open(place.file(templateName));
        else
            tpl.open(db::ConnectParams{place.dir.templateFile()});
        upgradePlain(templateName, tpl, schema::Target::AccountSet);
    }
    for (const QString& name : names) {
        db::Connection conn;
        if (!openAccountSet(place, name, conn)) {
            refuse(name + QLatin1Char('\t') + kNoAccountSet);
            continue;
        }
        QString backupFile;
        try {
            const schema::Status st = schema::upgrade(conn, schema::Target::AccountSet, [&](const schema::Status& s) {
                if (!place.remote) {
                    backupFile = schema::backupLocal(conn, name, backupFolder, s.version);
                    return;
                }
                backup::ServiceParams sp;
                sp.server = place.server.server;
                sp.userName = place.server.userName;
                sp.password = place.server.password;
                backupFile = schema::backupOnServer(sp, place.folder + name + QStringLiteral(".FDB"), name,
                                                    backupFolder, s.version);
            });
            if (!st.behind()) {
                report(name, QStringLiteral("已是版本%1").arg(st.latest));
                continue;
            }
            QString granted;
            if (place.remote) {
                const QStringList users = schema::regrantUsers(conn);
                if (!users.isEmpty()) granted = QStringLiteral("，已授权：") + users.join(QLatin1Char(','));
            }
            report(name, QStringLiteral("已从版本%1升级到版本%2，升级前的备份：%3%4")
                             .arg(st.version)
                             .arg(st.latest)
                             .arg(backupFile, granted));
        } catch (const schema::Newer& e) {
            refuse(schema::newerText(name, e.version, e.latest));
        } catch (const db::DbError& e) {
            refuse(name + QStringLiteral("\t账套升级失败：") + e.message() +
                   (backupFile.isEmpty() ? QString() : QStringLiteral("，升级前的备份：") + backupFile));
        }
    }
    return failures ? 1 : 0;
}

// Imports products, partners or employees from a worksheet (the first, or --sheet NAME): sheet
// columns map to fields by their headings, the list pages' captions. The class is --class ID, or
// the first class of the kind's class table. The whole sheet is checked first; every refused cell
// goes to stderr and nothing is written.
int cmdImport(const Place& place, const QString& user, QStringList args) {
    QString sheetName;
    int classId = 0;
    for (const char* opt : {"--class", "--sheet"}) {
        const int i = args.indexOf(QLatin1String(opt));
        if (i < 0) continue;
        if (i + 1 >= args.size()) return usage();
        if (QLatin1String(opt) == QLatin1String("--class")) {
            bool ok = false;
            classId = args.at(i + 1).toInt(&ok);
            if (!ok || classId <= 0) return fail(QStringLiteral("类别ID“%1”无效。").arg(args.at(i + 1)));
        } else {
            sheetName = args.at(i + 1);
        }
        args.remove(i, 2);
    }
    if (args.size() != 3) return usage();
    const QString kind = args[1].toLower();
    import::Target target;
    if (kind == QLatin1String("products"))
        target = import::Target::Products;
    else if (kind == QLatin1String("partners"))
        target = import::Target::Partners;
    else if (kind == QLatin1String("employees"))
        target = import::Target::Employees;
    else
        return usage();
    Tdm module(place.dir);
    openModule(place, module, args[0]);
    module.userName = user.trimmed();
    sheet::Sheet sh;
    try {
        std::unique_ptr<sheet::Workbook> book = sheet::Workbook::open(args[2]);
        const QStringList names = book->sheetNames();
        if (names.isEmpty()) return fail(QStringLiteral("工作簿中没有工作表。"));
        int index = 0;
        if (!sheetName.isEmpty()) {
            index = names.indexOf(sheetName);
            if (index < 0) return fail(QStringLiteral("工作簿中没有工作表“%1”。").arg(sheetName));
        }
        sh = book->read(index);
    } catch (const sheet::SheetError& e) {
        return fail(QStringLiteral("错误，") + e.message());
    }
    const QString classTable = import::classTable(target);
    const QString cls = classId > 0 ? QStringLiteral("SELECT ID FROM %1 WHERE ID=:id").arg(classTable)
                                    : QStringLiteral("SELECT FIRST 1 ID FROM %1 ORDER BY ID").arg(classTable);
    const QVariant found =
        db::Query::scalar(module.conn(), cls, classId > 0 ? QVariantMap{{"id", classId}} : QVariantMap{});
    if (found.isNull())
        return fail(classId > 0 ? QStringLiteral("类别ID %1 不存在。").arg(classId) : import::text::NoClass);
    import::Choices choices;
    choices.classId = found.toInt();
    choices.state = target == import::Target::Employees ? import::text::Employed : import::text::StateInUse;
    choices.sex = QStringLiteral("男性");
    const import::Mapping mapping = import::mapByHeaders(target, sh.columns);
    const import::ChoiceCheck cc = import::checkChoices(target, mapping, choices);
    if (!cc.ok())
        return fail(cc.warning + QLatin1Char('\n') + import::headingsNote(target, sh.columns, mapping));
    const import::Plan plan = import::check(module, target, sh, mapping, choices);
    if (!plan.ok()) return fail(plan.errorReport());
    const import::Result r = import::run(module, plan);
    if (!r.done) return fail(r.message);
    out() << r.message << Qt::endl;
    return 0;
}

} // namespace

namespace {

// Renders a stored bill to PDF with the first visible template of its kind (or the named one).
int cmdPrint(const Place& place, QStringList args) {
    QString pdf, templateName;
    for (const char* opt : {"--pdf", "--template"}) {
        const int i = args.indexOf(QLatin1String(opt));
        if (i < 0) continue;
        if (i + 1 >= args.size()) return usage();
        (QLatin1String(opt) == QLatin1String("--pdf") ? pdf : templateName) = args.at(i + 1);
        args.remove(i, 2);
    }
    if (args.size() != 3 || pdf.isEmpty()) return usage();
    const QString k = args[1].trimmed().toLower();
    BillKind kind;
    if (k == QLatin1String("outbound") || k == QLatin1String("0"))
        kind = BillKind::Outbound;
    else if (k == QLatin1String("inbound") || k == QLatin1String("12"))
        kind = BillKind::Inbound;
    else if (k == QLatin1String("transfer") || k == QLatin1String("20"))
        kind = BillKind::Transfer;
    else if (k == QLatin1String("stocktake") || k == QLatin1String("19"))
        kind = BillKind::StockTake;
    else
        return fail(QStringLiteral("单据类型“%1”无效。").arg(args[1]));
    Tdm module(place.dir);
    openModule(place, module, args[0]);
    const CompanyInfo company = loadCompany(module.conn());
    report::Layout layout;
    QString error;
    // A template whose expressions fail writes no file: the error goes to stderr, exit 1.
    if (!printing::layoutBill(module, company, kind, args[2].trimmed(), templateName, &layout, &error))
        return fail(error);
    if (!report::RenderPdf(layout, pdf, &error, args[2].trimmed())) return fail(error);
    out() << QStringLiteral("已输出%1页到：").arg(layout.pages.size()) << pdf << Qt::endl;
    return 0;
}

// The command word: the first argument that is not an option or an option's value.
QString commandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--home" || a == "--user" || a == "--server" || a == "--folder" || a == "--service-port") {
            ++i;
            continue;
        }
        if (a.startsWith("--home=")) continue;
        return QString::fromLocal8Bit(a);
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // Printing lays text out with fonts, which needs the GUI application; without a display it
    // runs on the offscreen platform.
    std::unique_ptr<QCoreApplication> application;
    if (commandWord(argc, argv) == QLatin1String("print")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = application->arguments().mid(1);
    if (args.contains(QStringLiteral("--help"))) {
        out() << usageText() << Qt::endl;
        return 0;
    }
    QString home;
    if (!takeHomeOption(args, &home)) return usage();
    engine::useOwnLockFolder();
    QString user = QStringLiteral("admin");
    int u = args.indexOf(QStringLiteral("--user"));
    if (u >= 0) {
        if (u + 1 >= args.size() || args.at(u + 1).trimmed().isEmpty()) return usage();
        user = args.at(u + 1);
        args.remove(u, 2);
    }
    const PlaceOptions placeOptions = takePlaceOptions(args);
    if (placeOptions.bad || args.isEmpty()) return usage();
    const ProgramDir dir = programDirOfThisRun(home);
    const QString cmd = args.takeFirst();
    const bool remote = !placeOptions.server.isEmpty() || readDbType(dir.iniFile()) == sysset::DbTypeLan;
    try {
        if (remote && (cmd == QLatin1String("init") || cmd == QLatin1String("create") ||
                       cmd == QLatin1String("restore")))
            return fail(kServerSide.arg(cmd));
        if (!remote) {
            QString failed;
            if ((cmd == QLatin1String("init") || cmd == QLatin1String("create")) &&
                !makeProgramFolders(dir, &failed))
                return fail(QStringLiteral("不能建立文件夹：") + failed);
            const int seconds = engine::attachTimeoutSeconds();
            if (!engine::answersWithin(dir, seconds)) {
                fail(engine::noAnswerMessage(seconds));
                std::fflush(nullptr);
                std::_Exit(1); // the attach still waits inside the client library
            }
        }
        if (cmd == QLatin1String("verify-backup") && args.size() == 1) return cmdVerifyBackup(args[0]);
        const Place place = resolvePlace(dir, placeOptions);
        if (cmd == QLatin1String("init") && args.isEmpty()) return cmdInit(dir);
        if (cmd == QLatin1String("list") && args.isEmpty()) return cmdList(place);
        if (cmd == QLatin1String("create") && !args.isEmpty()) {
            const QString name = args.takeFirst();
            QString note;
            int n = args.indexOf(QStringLiteral("--note"));
            if (n >= 0) {
                if (n + 1 >= args.size()) return usage();
                note = args.at(n + 1);
                args.remove(n, 2);
            }
            if (!args.isEmpty()) return usage();
            return cmdCreate(dir, name, note);
        }
        if (cmd == QLatin1String("sql") && args.size() == 2) return cmdSql(place, args[0], args[1]);
        if (cmd == QLatin1String("reindex") && args.size() == 1) return cmdReindex(place, args[0]);
        if (cmd == QLatin1String("audit") && (args.size() == 2 || args.size() == 3)) {
            const bool allowNegative = args.removeAll(QStringLiteral("--allow-negative")) == 1;
            if (args.size() == 2) return cmdAudit(place, args[0], args[1], user, true, allowNegative);
            return usage();
        }
        if (cmd == QLatin1String("unaudit") && args.size() == 2)
            return cmdAudit(place, args[0], args[1], user, false, false);
        if (cmd == QLatin1String("verify") && args.size() == 1) return cmdVerify(place, args[0]);
        if (cmd == QLatin1String("recompute") && args.size() == 1) return cmdRecompute(place, args[0]);
        if (cmd == QLatin1String("retotal") && args.size() == 1) return cmdRetotal(place, args[0]);
        if (cmd == QLatin1String("backup") && args.size() == 2)
            return place.remote ? cmdBackupFromServer(place, args[0], args[1])
                                : cmdBackup(dir, args[0], args[1]);
        if (cmd == QLatin1String("restore") && args.size() == 2) return cmdRestore(dir, args[0], args[1]);
        if (cmd == QLatin1String("import")) return cmdImport(place, user, args);
        if (cmd == QLatin1String("dbuser") && args.size() <= 1)
            return cmdDbUser(place, args.isEmpty() ? dbuser::DefaultName : args[0]);
        if (cmd == QLatin1String("print")) return cmdPrint(place, args);
        if (cmd == QLatin1String("upgrade")) return cmdUpgrade(place, args);
    } catch (const db::DbError& e) {
        // Engine texts lead with what to check, in Chinese; the program's own messages pass as they are.
        return fail(
            db::adviseEngineError(e.message(), remote ? db::EngineSite::Server : db::EngineSite::Local));
    } catch (const DecimalError& e) {
        return fail(e.message());
    }
    return usage();
}
