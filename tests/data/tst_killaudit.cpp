// A process auditing a 200-line bill on the embedded engine is killed with SIGKILL at a random
// moment of its audit, again and again: every time the bill is either wholly applied (audited, every
// stock row moved as the stock rule says) or not at all (unaudited, no stock row changed, none
// created), and the account set opens again as it is: the stock check is clean and the next audit
// or cancel works.
//
// The child is this executable started again with CHENGLAN_AUDIT_CHILD set: it attaches the account
// set as the program does, says so on stdout, audits the bill through the bill store and says when
// it is done. The parent holds no attachment while the child runs, as the embedded engine wants.
//
//   CHENGLAN_KILL_ROUNDS=N   kills (default 20; the long form runs 100)
//   CHENGLAN_KILL_SEED=N     the seed of the kill moments and the bills (default a fixed seed)
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/totals/MovementTotals.h"
#include "support/ProgramFixture.h"
#include "support/StockReplay.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <map>
#include <random>
#include <sys/types.h>
#include <unistd.h>

using namespace cl;
using namespace cl::bills;

namespace {

const QString kSet = QStringLiteral("断电账套");
constexpr quint64 kDefaultSeed = 17;
constexpr int kLines = 200;

const char* const kChildVar = "CHENGLAN_AUDIT_CHILD";

QString kindName(BillKind k) {
    switch (k) {
    case BillKind::Outbound:
        return QStringLiteral("outbound");
    case BillKind::Inbound:
        return QStringLiteral("inbound");
    case BillKind::Transfer:
        return QStringLiteral("transfer");
    case BillKind::StockTake:
        return QStringLiteral("stock-take");
    }
    return {};
}

// The child: CHENGLAN_AUDIT_CHILD="home|account set|kind|bill number|audit or cancel".
int childMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList parts = qEnvironmentVariable(kChildVar).split('|');
    if (parts.size() != 5) return 2;
    QTextStream out(stdout);
    try {
        Tdm module{ProgramDir(parts[0])};
        module.ConnToLocalFireBird(parts[1]);
        module.userName = QStringLiteral("断电");
        BillStore store(module);
        out << "attached" << Qt::endl;
        if (parts[4] == QLatin1String("audit"))
            store.audit(BillKind(parts[2].toInt()), parts[3]);
        else
            store.cancelAudit(BillKind(parts[2].toInt()), parts[3]);
        out << "done" << Qt::endl;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

class TstKillAudit : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::ProgramFixture> program;
    QMap<BillKind, Bill> billOf; // the 200-line bill of each kind, number set once saved

    // A short attachment of the parent's own, closed before any child runs.
    std::unique_ptr<Tdm> open() {
        auto module = std::make_unique<Tdm>(program->dir());
        module->ConnToLocalFireBird(kSet);
        module->userName = QStringLiteral("检查");
        return module;
    }
    bool audited(Tdm& module, BillKind kind, const QString& code) {
        return db::Query::scalar(
                   module.conn(),
                   QStringLiteral("SELECT ISSH FROM %1 WHERE BILLCODE=:c").arg(tablesOf(kind).header),
                   {{"c", code}})
            .toBool();
    }

    // The engine's own check of the file's pages and records, reading only (gfix -v -full -n).
    // A killed process leaves pages behind as a matter of course: pages it had taken that no
    // pointer page lists yet (written before the pointer page, as the engine orders its writes),
    // orphan pages and back versions of the transaction that died. That is space not reclaimed,
    // no committed data touched, and it is counted; any other finding (records, indexes,
    // transaction inventory, ...) is returned. Empty when clean or when gfix is not installed.
    int validations = 0, withWarnings = 0, withUnlistedPages = 0;
    QString validate() {
        static const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
        if (gfix.isEmpty()) return {};
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gfix, {"-v", "-full", "-n", program->dir().accountSetFile(kSet)});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral(
                "gfix did not finish in a minute: the engine's lock folder is wedged, every "
                "later attachment would hang");
        }
        ++validations;
        const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("gfix (%1): %2").arg(p.exitCode()).arg(out);
        // "Number of record level warnings : 1", "Number of index page errors : 2", ...
        static const QRegularExpression count(
            QStringLiteral("Number of (.*) (errors|warnings)\\s*:\\s*(\\d+)"));
        bool warned = false, unlisted = false, indexOnUnlisted = false;
        for (const QString& line : out.split('\n')) {
            const QRegularExpressionMatch m = count.match(line);
            if (!m.hasMatch()) {
                if (!line.trimmed().isEmpty() && !line.contains(QLatin1String("Summary of validation")))
                    return QStringLiteral("gfix: ") + out;
                continue;
            }
            if (m.captured(3).toInt() == 0) continue;
            const QString what = m.captured(1).trimmed();
            if (m.captured(2) == QLatin1String("warnings")) {
                warned = true;
                unlisted = unlisted || what == QLatin1String("pointer page");
            } else if (what == QLatin1String("pointer page"))
                unlisted = true;
            else if (what == QLatin1String("index page"))
                indexOnUnlisted = true;
            else
                return QStringLiteral("gfix: ") + out;
        }
        // Records the dead transaction wrote on a page no pointer page lists yet have no index
        // entries yet either ("missing entries for record"): the same unreached space, and only
        // with such a page. An index finding without one is damage.
        if (indexOnUnlisted && !unlisted) return QStringLiteral("gfix: ") + out;
        withWarnings += warned ? 1 : 0;
        withUnlistedPages += unlisted ? 1 : 0;
        return {};
    }

    struct ChildRun {
        bool attached = false, done = false;
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::NormalExit;
        qint64 attachMs = 0, auditUs = 0; // start to "attached"; "attached" to "done" or the kill
        QString err;
    };
    // Starts the child on `kind`'s bill. killAfterUs < 0: let it finish; otherwise SIGKILL that
    // many microseconds after it reported the attachment.
    ChildRun runChild(BillKind kind, StockDirection direction, qint64 killAfterUs) {
        ChildRun run;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVar),
                   QStringList{program->dir().path(), kSet, QString::number(int(kind)), billOf[kind].billCode,
                               direction == StockDirection::Audit ? "audit" : "cancel"}
                       .join('|'));
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(QCoreApplication::applicationFilePath(), {});
        if (!p.waitForStarted(30000)) {
            run.err = QStringLiteral("did not start");
            return run;
        }
        QByteArray out;
        {
            while (!out.contains("attached\n") && p.state() == QProcess::Running) {
                p.waitForReadyRead(100);
                out += p.readAllStandardOutput();
            }
            run.attachMs = clock.elapsed();
            QElapsedTimer audit;
            audit.start();
            if (killAfterUs >= 0) {
                // A sleep, not a busy wait: the child needs the processor more than this one.
                QThread::usleep(quint64(std::max<qint64>(0, killAfterUs - audit.nsecsElapsed() / 1000)));
                ::kill(pid_t(p.processId()), SIGKILL);
            } else {
                while (!out.contains("done\n") && p.state() == QProcess::Running) {
                    p.waitForReadyRead(100);
                    out += p.readAllStandardOutput();
                }
            }
            run.auditUs = audit.nsecsElapsed() / 1000;
        }
        p.waitForFinished(120000);
        out += p.readAllStandardOutput();
        run.attached = out.contains("attached\n");
        run.done = out.contains("done\n");
        run.exitCode = p.exitCode();
        run.status = p.exitStatus();
        run.err = QString::fromLocal8Bit(p.readAllStandardError());
        return run;
    }

    static BillLine randomLine(std::mt19937_64& g, BillKind kind, int sh) {
        BillLine l;
        l.sh = sh;
        const int p = int(g() % 150) + 1; // 200 lines over 150 products: some come twice
        l.spCode = QStringLiteral("S%1").arg(p, 3, 10, QChar('0'));
        l.spName = QStringLiteral("商品%1").arg(p);
        l.spDw = QStringLiteral("件");
        l.spQty = Decimal::fromInt(qint64(g() % 20) + 1);
        if (kind == BillKind::StockTake) {
            l.spQty = Decimal::fromInt(qint64(g() % 21) - 10);
            return l;
        }
        l.spPrice = Decimal::fromScaled(qint64(g() % 10000) + 1, 2);
        l.jk = Decimal::fromInt(1);
        l.jkPrice = l.spPrice;
        l.spMoney = (l.spPrice * l.spQty).rounded(2);
        return l;
    }
    static Bill bigBill(std::mt19937_64& g, BillKind kind) {
        Bill b;
        b.kind = kind;
        b.header = {{"DDATE", QDate(2026, 12, 13)}, {"BILLMAN", QStringLiteral("王五")}};
        if (kind == BillKind::Transfer) {
            b.header.insert("OUTCK", QStringLiteral("甲仓"));
            b.header.insert("INCK", QStringLiteral("主仓"));
        } else {
            b.header.insert("CKNAME", QStringLiteral("主仓"));
        }
        QStringList counted; // a stock-take counts a product on one line (the store refuses more)
        for (int sh = 1; sh <= kLines; ++sh) {
            const BillLine l = randomLine(g, kind, sh);
            if (kind == BillKind::StockTake && counted.contains(l.spCode)) continue;
            counted << l.spCode;
            b.lines << l;
        }
        return b;
    }

private Q_SLOTS:
    void initTestCase() {
        program = std::make_unique<cltest::ProgramFixture>();
        program->addAccountSet(kSet);
    }
    void cleanupTestCase() { program.reset(); }

    void killedAuditIsAllOrNothing() {
        bool ok = false;
        const quint64 envSeed = qEnvironmentVariable("CHENGLAN_KILL_SEED").toULongLong(&ok);
        const quint64 seed = ok ? envSeed : kDefaultSeed;
        const int envRounds = qEnvironmentVariableIntValue("CHENGLAN_KILL_ROUNDS", &ok);
        const int rounds = ok && envRounds > 0 ? envRounds : 20;
        qInfo("killed audits: seed %llu, %d rounds (replay: CHENGLAN_KILL_SEED=%llu CHENGLAN_KILL_ROUNDS=%d)",
              static_cast<unsigned long long>(seed), rounds, static_cast<unsigned long long>(seed), rounds);
        std::mt19937_64 g(seed);

        // Stock to start from: half of the products in both warehouses, with a cost; the rest
        // have no row yet, so an audit both updates rows and creates them.
        const QVector<BillKind> kinds = {BillKind::Inbound, BillKind::Outbound, BillKind::Transfer,
                                         BillKind::StockTake};
        {
            auto module = open();
            BillStore store(*module);
            for (const QString& ck : {QStringLiteral("主仓"), QStringLiteral("甲仓")}) {
                Bill seedBill;
                seedBill.kind = BillKind::Inbound;
                seedBill.header = {{"DDATE", QDate(2026, 12, 1)}, {"CKNAME", ck}};
                for (int p = 1; p <= 150; p += 2) {
                    BillLine l = randomLine(g, BillKind::Inbound, p);
                    l.spCode = QStringLiteral("S%1").arg(p, 3, 10, QChar('0'));
                    seedBill.lines << l;
                }
                store.audit(BillKind::Inbound, store.saveNew(seedBill));
            }
            for (BillKind kind : kinds) {
                Bill b = bigBill(g, kind);
                b.billCode = store.saveNew(b);
                billOf.insert(kind, b);
            }
            QVERIFY(verifyStock(*module).isEmpty());
        }

        // How long an audit of each kind takes when left alone, from the child's "attached" to its
        // "done" as the parent reads them: the kill moments are drawn from that span and half as
        // much beyond it, where the audit has committed and the child is leaving.
        QMap<BillKind, qint64> spanUs;
        for (BillKind kind : kinds) {
            const ChildRun run = runChild(kind, StockDirection::Audit, -1);
            QVERIFY2(run.done && run.exitCode == 0, qPrintable(kindName(kind) + ": " + run.err));
            spanUs.insert(kind, run.auditUs);
            qInfo("  %s audit of %d lines, undisturbed: attached after %lld ms, audited in %lld us",
                  qPrintable(kindName(kind)), kLines, static_cast<long long>(run.attachMs),
                  static_cast<long long>(run.auditUs));
            auto module = open();
            QVERIFY(audited(*module, kind, billOf[kind].billCode));
            BillStore(*module).cancelAudit(kind, billOf[kind].billCode);
            QVERIFY(verifyStock(*module).isEmpty());
        }

        // Rounds go on until `rounds` children were really killed; a child that finished before
        // its kill moment does not count, and makes the expected audit time shorter.
        std::map<std::string, int> tally;
        int kills = 0, round = 0;
        while (kills < rounds && round < rounds * 3) {
            ++round;
            const BillKind kind = kinds[(round - 1) % kinds.size()];
            const Bill& bill = billOf[kind];
            cltest::StockMap before, expected;
            {
                auto module = open();
                QVERIFY(!audited(*module, kind, bill.billCode));
                before = expected = cltest::storedStock(*module);
                QString why;
                QVERIFY2(cltest::replayBill(bill, StockDirection::Audit, expected, &why), qPrintable(why));
            }
            // Kills land after the child has attached, from the start of its audit to a while after
            // the expected end.
            const qint64 delay = qint64(g() % quint64(spanUs[kind] * 3 / 2 + 1));
            const ChildRun run = runChild(kind, StockDirection::Audit, delay);
            const QString context = QStringLiteral("round %1 (%2, kill after %3 us, seed %4)")
                                        .arg(round)
                                        .arg(kindName(kind))
                                        .arg(delay)
                                        .arg(seed);

            const QString damage = validate();
            QVERIFY2(damage.isEmpty(), qPrintable(context + ": " + damage));
            auto module = open(); // the account set opens as it is, no repair
            const bool applied = audited(*module, kind, bill.billCode);
            const QStringList diff =
                cltest::stockDifferences(cltest::storedStock(*module), applied ? expected : before);
            QVERIFY2(diff.isEmpty(), qPrintable(context + (applied ? " applied\n" : " not applied\n") +
                                                diff.mid(0, 10).join('\n')));
            if (run.done) QVERIFY2(applied, qPrintable(context + ": reported done, not audited"));
            QVERIFY2(verifyStock(*module).isEmpty(), qPrintable(context + ": stock check"));
            // The day totals, read through their key's index, agree with the bills as they are.
            QVERIFY2(totals::verify(module->conn()).isEmpty(), qPrintable(context + ": day totals"));
            const bool killed = run.status == QProcess::CrashExit;
            const QString moment = !killed    ? QStringLiteral("finished before the kill")
                                   : run.done ? QStringLiteral("killed after reporting done")
                                              : QStringLiteral("killed during the audit");
            const std::string where = (moment + (applied ? ": applied" : ": not applied")).toStdString();
            ++tally[where];
            if (killed) {
                ++kills;
                ++tally[kindName(kind).toStdString() + (applied ? " applied" : " not applied")];
            } else {
                spanUs[kind] = spanUs[kind] * 3 / 4;
            }
            if (killed) {
                const qint64 fifth = std::min<qint64>(7, delay * 5 / std::max<qint64>(1, spanUs[kind]));
                ++tally[QStringLiteral("killed at %1-%2% of the expected audit time: %3")
                            .arg(fifth * 20)
                            .arg(fifth * 20 + 20)
                            .arg(applied ? "applied" : "not applied")
                            .toStdString()];
            }
            // The next operation on the bill works: an applied audit is cancelled by another
            // child, killed as well; an unapplied one is audited by the next round's child.
            if (!applied) continue;
            const cltest::StockMap audited = cltest::storedStock(*module);
            cltest::StockMap cancelled = audited;
            QString why;
            QVERIFY2(cltest::replayBill(bill, StockDirection::Cancel, cancelled, &why), qPrintable(why));
            module.reset();
            const qint64 cancelDelay = qint64(g() % quint64(spanUs[kind] * 3 / 2 + 1));
            const ChildRun cancel = runChild(kind, StockDirection::Cancel, cancelDelay);
            const QString cancelContext = QStringLiteral("round %1 (%2 cancel, kill after %3 us, seed %4)")
                                              .arg(round)
                                              .arg(kindName(kind))
                                              .arg(cancelDelay)
                                              .arg(seed);
            const QString cancelDamage = validate();
            QVERIFY2(cancelDamage.isEmpty(), qPrintable(cancelContext + ": " + cancelDamage));
            module = open();
            const bool undone = !this->audited(*module, kind, bill.billCode);
            const QStringList cancelDiff =
                cltest::stockDifferences(cltest::storedStock(*module), undone ? cancelled : audited);
            QVERIFY2(cancelDiff.isEmpty(),
                     qPrintable(cancelContext + (undone ? " applied\n" : " not applied\n") +
                                cancelDiff.mid(0, 10).join('\n')));
            if (cancel.done) QVERIFY2(undone, qPrintable(cancelContext + ": reported done, still audited"));
            QVERIFY2(verifyStock(*module).isEmpty(), qPrintable(cancelContext + ": stock check"));
            ++tally[QStringLiteral("cancel %1: %2")
                        .arg(cancel.status == QProcess::CrashExit ? "killed" : "finished before the kill",
                             undone ? "applied" : "not applied")
                        .toStdString()];
            if (!undone) BillStore(*module).cancelAudit(kind, bill.billCode);
            QVERIFY2(verifyStock(*module).isEmpty(), qPrintable(cancelContext + ": after the cancel"));
        }

        // Finally every bill audits to the end in this process, and the stock is right.
        {
            auto module = open();
            BillStore store(*module);
            cltest::StockMap expected = cltest::storedStock(*module);
            for (BillKind kind : kinds) {
                QVERIFY(cltest::replayBill(billOf[kind], StockDirection::Audit, expected, nullptr));
                store.audit(kind, billOf[kind].billCode);
            }
            const QStringList diff = cltest::stockDifferences(cltest::storedStock(*module), expected);
            QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 10).join('\n')));
            QVERIFY(verifyStock(*module).isEmpty());
        }
        // The program's own stock check agrees, run as a shop's script would.
        const QString admin =
            qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath()) + "/chenglan-admin";
        if (QFile::exists(admin)) {
            QProcess p;
            p.start(admin, {"--home", program->dir().path(), "verify", kSet});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        if (validations == 0)
            qInfo("gfix not installed: the file checks were skipped");
        else
            qInfo("gfix after every kill: %d checks; with warnings (orphan pages, back versions) %d, with "
                  "pages no pointer page lists yet %d, with anything else 0",
                  validations, withWarnings, withUnlistedPages);
        qInfo("%d kills in %d rounds:", kills, round);
        for (const auto& [what, n] : tally)
            qInfo("  %-56s %4d", what.c_str(), n);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVar)) return childMain(argc, argv);
    // The embedded engine keeps its lock table and shared memory in one folder for every process
    // of the machine (/tmp/firebird). A process killed while it holds one of the mutexes there
    // (the engine takes some while it starts and attaches) leaves it locked, and every later
    // attachment through that folder waits for ever. This test kills processes on purpose, so it
    // and its children (which inherit the environment) use a folder of their own.
    QTemporaryDir lockDir;
    if (!lockDir.isValid() || !QDir().mkpath(lockDir.path() + "/lock") ||
        !QDir().mkpath(lockDir.path() + "/tmp"))
        return 3;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir.path() + "/lock"));
    qputenv("FIREBIRD_TMP", QFile::encodeName(lockDir.path() + "/tmp"));
    // The long form runs beyond the test library's five minutes per test function.
    if (qEnvironmentVariableIntValue("CHENGLAN_KILL_ROUNDS") > 20 &&
        !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QCoreApplication app(argc, argv);
    TstKillAudit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_killaudit.moc"
