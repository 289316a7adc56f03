// chenglan-admin: headless administration of a program directory, for scripts and scheduled jobs.
//
//   chenglan-admin [--home DIR] init
//   chenglan-admin [--home DIR] create NAME [--note TEXT]
//   chenglan-admin [--home DIR] list
//   chenglan-admin [--home DIR] sql NAME STATEMENT
//   chenglan-admin [--home DIR] reindex NAME
//   chenglan-admin [--home DIR] [--user NAME] audit NAME BILLCODE
//   chenglan-admin [--home DIR] [--user NAME] unaudit NAME BILLCODE
//   chenglan-admin [--home DIR] verify NAME
//   chenglan-admin [--home DIR] backup NAME FILE
//   chenglan-admin [--home DIR] restore NAME FILE
//   chenglan-admin [--home DIR] [--user NAME] import NAME products|partners|employees FILE [--class ID]
//   [--sheet NAME]
//   chenglan-admin [--home DIR] print NAME KIND BILLCODE --pdf FILE [--template NAME]
//     KIND: outbound|inbound|transfer|stocktake or the report kind 0, 12, 20, 19
//
// Errors go to stderr with a non-zero exit status.
#include "app/printing/BillReports.h"
#include "core/AccountSetName.h"
#include "core/Decimal.h"
#include "core/IMCode.h"
#include "data/AccountSets.h"
#include "data/Backup.h"
#include "data/FbDatabase.h"
#include "data/ProgramDir.h"
#include "data/SchemaBuilder.h"
#include "data/SettingsStore.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/import/ImportStore.h"
#include "report/ReportRenderer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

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

int usage() {
    return fail(
        QStringLiteral(
            "usage: chenglan-admin [--home DIR] init | create NAME [--note TEXT] | list | "
            "sql NAME STATEMENT | reindex NAME | [--user NAME] audit NAME BILLCODE | "
            "[--user NAME] unaudit NAME BILLCODE | verify NAME | backup NAME FILE | restore NAME FILE | "
            "[--user NAME] import NAME products|partners|employees FILE [--class ID] [--sheet NAME] | "
            "print NAME KIND BILLCODE --pdf FILE [--template NAME]"),
        2);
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

// Opens the account-set file `name` of `dir` on `conn`; false, leaving `conn` closed, when the
// name is not a plain file name or there is no such file.
bool openAccountSet(const ProgramDir& dir, const QString& name, db::Connection& conn) {
    const QString file = dir.accountSetFile(name.trimmed());
    if (!isSafeFileName(name.trimmed()) || !QFile::exists(file)) return false;
    db::ConnectParams p;
    p.database = file;
    conn.open(p);
    return true;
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

int cmdList(const ProgramDir& dir) {
    AccountSetCatalogue cat;
    cat.openLocal(dir);
    for (const AccountSetRow& r : cat.list())
        out() << r.name << '\t' << r.date.toString(QStringLiteral("yyyy-MM-dd")) << '\t' << r.note
              << Qt::endl;
    return 0;
}

int cmdSql(const ProgramDir& dir, const QString& name, const QString& statement) {
    db::Connection conn;
    if (!openAccountSet(dir, name, conn)) return fail(kNoAccountSet);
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
int cmdReindex(const ProgramDir& dir, const QString& name) {
    db::Connection conn;
    if (!openAccountSet(dir, name, conn)) return fail(kNoAccountSet);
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
// The operator recorded as SHMAN is `user`.
int cmdAudit(const ProgramDir& dir, const QString& name, const QString& billCode, const QString& user,
             bool audit) {
    Tdm module(dir);
    module.ConnToLocalFireBird(name.trimmed());
    module.userName = user.trimmed();
    bills::BillStore store(module);
    BillKind kind;
    if (!store.findKind(billCode, kind)) return fail(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
    try {
        if (audit)
            store.audit(kind, billCode);
        else
            store.cancelAudit(kind, billCode);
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
// stock table, changing nothing: one line per difference (a missing stock row shows as "-"),
// exit status 1 when there is any.
int cmdVerify(const ProgramDir& dir, const QString& name) {
    Tdm module(dir);
    module.ConnToLocalFireBird(name.trimmed());
    const QVector<bills::StockDifference> diffs = bills::verifyStock(module);
    for (const bills::StockDifference& d : diffs)
        out() << d.ckName << '\t' << d.spCode << '\t'
              << (d.storedExists ? d.stored.toString() : QStringLiteral("-")) << '\t' << d.computed.toString()
              << Qt::endl;
    if (!diffs.isEmpty()) return fail(QStringLiteral("库存与已审核单据不一致：共%1处。").arg(diffs.size()));
    out() << QStringLiteral("库存与已审核单据一致。") << Qt::endl;
    return 0;
}

// Packs the account set into FILE (".fbz" appended when missing). The file is copied only when
// nothing else has it open (a running program or server holds it: use chenglan-server's backup
// then), checked to open as an account set, packed and the copy removed.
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

// Imports products, partners or employees from a worksheet (the first, or --sheet NAME): sheet
// columns map to fields by their headings, the list pages' captions. The class is --class ID, or
// the first class of the kind's class table. The whole sheet is checked first; every refused cell
// goes to stderr and nothing is written.
int cmdImport(const ProgramDir& dir, const QString& user, QStringList args) {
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
    Tdm module(dir);
    module.ConnToLocalFireBird(args[0].trimmed());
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
    if (!cc.ok()) return fail(cc.warning);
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
int cmdPrint(const ProgramDir& dir, QStringList args) {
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
    Tdm module(dir);
    module.ConnToLocalFireBird(args[0].trimmed());
    const CompanyInfo company = loadCompany(module.conn());
    report::Layout layout;
    QString error;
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
        if (a == "--home" || a == "--user") {
            ++i;
            continue;
        }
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
    QString home = QCoreApplication::applicationDirPath();
    int h = args.indexOf(QStringLiteral("--home"));
    if (h >= 0) {
        if (h + 1 >= args.size()) return usage();
        home = args.at(h + 1);
        args.remove(h, 2);
    }
    QString user = QStringLiteral("admin");
    int u = args.indexOf(QStringLiteral("--user"));
    if (u >= 0) {
        if (u + 1 >= args.size() || args.at(u + 1).trimmed().isEmpty()) return usage();
        user = args.at(u + 1);
        args.remove(u, 2);
    }
    if (args.isEmpty()) return usage();
    const ProgramDir dir(home);
    const QString cmd = args.takeFirst();
    try {
        if (cmd == QLatin1String("init") && args.isEmpty()) return cmdInit(dir);
        if (cmd == QLatin1String("list") && args.isEmpty()) return cmdList(dir);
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
        if (cmd == QLatin1String("sql") && args.size() == 2) return cmdSql(dir, args[0], args[1]);
        if (cmd == QLatin1String("reindex") && args.size() == 1) return cmdReindex(dir, args[0]);
        if (cmd == QLatin1String("audit") && args.size() == 2)
            return cmdAudit(dir, args[0], args[1], user, true);
        if (cmd == QLatin1String("unaudit") && args.size() == 2)
            return cmdAudit(dir, args[0], args[1], user, false);
        if (cmd == QLatin1String("verify") && args.size() == 1) return cmdVerify(dir, args[0]);
        if (cmd == QLatin1String("backup") && args.size() == 2) return cmdBackup(dir, args[0], args[1]);
        if (cmd == QLatin1String("restore") && args.size() == 2) return cmdRestore(dir, args[0], args[1]);
        if (cmd == QLatin1String("import")) return cmdImport(dir, user, args);
        if (cmd == QLatin1String("print")) return cmdPrint(dir, args);
    } catch (const db::DbError& e) {
        return fail(e.message());
    } catch (const DecimalError& e) {
        return fail(e.message());
    }
    return usage();
}
