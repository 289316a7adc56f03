/*
 * Translates between the settings window's values and their stored forms: decimal places to and
 * from number formats in FloatSet, option flags, numbers and texts in SysSet, and the company row
 * in ZLCOMPANY. Both save methods clear the last error, write all their keys between beginUpdate
 * and endUpdate, and copy the values into the shared SysSettings only after endUpdate succeeds, so
 * a failed write leaves memory as it was. saveOptions checks the backup folder with
 * backupFolderProblem before writing anything. The company functions work on a connection directly
 * and never touch the settings file.
 */
#include "data/stores/SettingsStore.h"

#include "data/UnitDm.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryFile>

namespace cl {

using namespace sysset;

// Places are clamped first: 2 gives "0.00", 7 gives "0.0000", and 0 or any negative number gives
// "0.".
QString decimalFormat(int places) {
    return QStringLiteral("0.") + QString(qBound(0, places, 4), QLatin1Char('0'));
}

// Counts the characters after the first point: "0.00" has its point at 1 in a text of 4, so 4 - 2
// = 2 places; "0." gives 0, and a longer tail is capped at 4.
int decimalPlaces(const QString& format) {
    const QString f = format.trimmed();
    const int point = f.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    return qBound(0, int(f.size()) - (point + 1), 4);
}

SettingsStore::SettingsStore(IniFile& ini, SysSettings& memory, const QString& programDir)
    : m_ini(ini), m_memory(memory), m_programDir(programDir) {}

DecimalSettings SettingsStore::loadDecimals() const {
    DecimalSettings d;
    // Each format is read as text and turned into places, so a stored format with more than four
    // decimals comes back as four.
    d.pricePlaces = decimalPlaces(m_ini.readString(SectionFloat, PriceSet, QStringLiteral("0.00")));
    d.countPlaces = decimalPlaces(m_ini.readString(SectionFloat, CountSet, CountSetShownInSettingsForm));
    d.moneyPlaces = decimalPlaces(m_ini.readString(SectionFloat, MoneySet, QStringLiteral("0.00")));
    return d;
}

SystemOptions SettingsStore::loadOptions() const {
    // Reads the whole SysSet section through loadSysSettings, which is also given the program
    // folder, and copies out only the fields the options tab edits.
    const SysSettings s = loadSysSettings(m_ini, m_programDir);
    SystemOptions o;
    o.ifLogin = s.ifLogin;
    o.manType = s.manType;
    o.outPriceInCos = s.iOutPriceInCos;
    o.inPriceInCos = s.iInPriceInCos;
    o.stockTip = s.iStockTip;
    o.showZero = s.iShowZero;
    o.showWarning = s.iShowWarning;
    o.spState = s.spState;
    o.sameSpName = s.sameSpName;
    o.sameSpKg = s.sameSpKg;
    o.savedPopPrint = s.savedPopPrint;
    o.saveAndSh = s.saveAndSh;
    o.autoSpCode = s.autoSpCode;
    o.autoEmpCode = s.autoEmpCode;
    o.autoCusCode = s.autoCusCode;
    o.iPage = s.iPage;
    o.fontSize = s.fontSize;
    o.pageCount = s.pageCount;
    o.defaultUI = s.iDefaultUI;
    o.ime = s.ime.trimmed();
    o.autoDir = s.autoDir;
    return o;
}

bool SettingsStore::saveDecimals(const DecimalSettings& d) {
    m_error.clear();
    // Each format is built once, so the file and memory receive the same texts.
    const QString price = decimalFormat(d.pricePlaces), count = decimalFormat(d.countPlaces),
                  money = decimalFormat(d.moneyPlaces);
    m_ini.beginUpdate();
    m_ini.writeString(SectionFloat, PriceSet, price);
    m_ini.writeString(SectionFloat, CountSet, count);
    m_ini.writeString(SectionFloat, MoneySet, money);
    // endUpdate performs the single rewrite; if it fails, its message becomes error() and the
    // formats in memory stay unchanged.
    if (!m_ini.endUpdate()) {
        m_error = m_ini.errorString();
        return false;
    }
    m_memory.priceSet = price;
    m_memory.countSet = count;
    m_memory.moneySet = money;
    return true;
}

bool SettingsStore::saveOptions(const SystemOptions& in) {
    m_error.clear();
    SystemOptions o = in;
    o.ime = o.ime.trimmed();
    // The folder is converted to forward slashes before it is checked, stored and copied to
    // memory, so all three see the same text.
    o.autoDir = QDir::fromNativeSeparators(o.autoDir.trimmed());
    const QString problem = backupFolderProblem(o.autoDir);
    // A bad folder returns before beginUpdate, so no key of the tab is written.
    if (!problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    m_ini.beginUpdate();
    // Every flag of the tab is written to SectionSys as a bool.
    auto flag = [&](QLatin1String key, bool v) { m_ini.writeBool(SectionSys, key, v); };
    flag(IfLogin, o.ifLogin);
    flag(ManType, o.manType);
    flag(IOutPriceInCos, o.outPriceInCos);
    flag(IInPriceInCos, o.inPriceInCos);
    flag(IStockTip, o.stockTip);
    flag(IShowZero, o.showZero);
    flag(IShowWarning, o.showWarning);
    flag(SpState, o.spState);
    flag(SameSpName, o.sameSpName);
    flag(SameSpKg, o.sameSpKg);
    flag(SavedPopPrint, o.savedPopPrint);
    flag(SaveAndSh, o.saveAndSh);
    flag(AutoSpCode, o.autoSpCode);
    flag(AutoEmpCode, o.autoEmpCode);
    flag(AutoCusCode, o.autoCusCode);
    flag(IPage, o.iPage);
    m_ini.writeInt(SectionSys, FontSize, o.fontSize);
    m_ini.writeInt(SectionSys, PageCount, o.pageCount);
    m_ini.writeInt(SectionSys, IDefaultUI, o.defaultUI);
    m_ini.writeString(SectionSys, IME, o.ime);
    m_ini.writeString(SectionSys, AutoDir, o.autoDir);
    if (!m_ini.endUpdate()) {
        m_error = m_ini.errorString();
        return false;
    }
    // Reached only after the file rewrite succeeded; this copy mirrors the keys written above, one
    // for one.
    SysSettings& s = m_memory;
    s.ifLogin = o.ifLogin;
    s.manType = o.manType;
    s.iOutPriceInCos = o.outPriceInCos;
    s.iInPriceInCos = o.inPriceInCos;
    s.iStockTip = o.stockTip;
    s.iShowZero = o.showZero;
    s.iShowWarning = o.showWarning;
    s.spState = o.spState;
    s.sameSpName = o.sameSpName;
    s.sameSpKg = o.sameSpKg;
    s.savedPopPrint = o.savedPopPrint;
    s.saveAndSh = o.saveAndSh;
    s.autoSpCode = o.autoSpCode;
    s.autoEmpCode = o.autoEmpCode;
    s.autoCusCode = o.autoCusCode;
    s.iPage = o.iPage;
    s.fontSize = o.fontSize;
    s.pageCount = o.pageCount;
    s.iDefaultUI = o.defaultUI;
    s.ime = o.ime;
    s.autoDir = o.autoDir;
    return true;
}

QString backupFolderProblem(const QString& folder) {
    const QString path = folder.trimmed();
    if (path.isEmpty()) return QStringLiteral("请选择自动备份目录。");
    const QFileInfo info(path);
    // Existence is checked before writability so that a missing folder gets its own message.
    if (!info.exists() || !info.isDir()) return QStringLiteral("自动备份目录不存在：") + path;
    // The permission bits are asked as well as the system: an administrator may write anywhere,
    // but a folder marked read-only is not meant to receive backups.
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // QTemporaryFile replaces XXXXXX with a unique suffix and removes the probe when it goes out
    // of scope, so the check leaves no file behind.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral("probe_XXXXXX.tmp")));
    // The probe is opened only when some write bit is set, because || stops at the first true
    // test.
    if (!(info.permissions() & anyWrite) || !probe.open())
        return QStringLiteral("自动备份目录不能写入：") + path;
    return {};
}

QStringList installedInputMethods() {
    QStringList names;
    // Scans the toolkit's platforminputcontexts plugin folder; the entries come sorted by name.
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforminputcontexts"));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QString name = f.completeBaseName();
        if (name.startsWith(QLatin1String("lib"))) name = name.mid(3);
        // The longer suffix must be removed first: "libcomposeplatforminputcontextplugin" loses
        // "lib" and then "platforminputcontextplugin" to become "compose", whereas removing
        // "inputcontextplugin" first would leave "composeplatform".
        name.remove(QStringLiteral("platforminputcontextplugin"));
        name.remove(QStringLiteral("inputcontextplugin"));
        // Two files that reduce to the same name are listed once, and a file whose name reduces to
        // nothing is skipped.
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    return names;
}

QStringList inputMethodChoices(const QString& stored) {
    QStringList names = installedInputMethods();
    const QString s = stored.trimmed();
    // A stored name that is not installed is put first so it remains selectable.
    if (!s.isEmpty() && !names.contains(s)) names.prepend(s);
    return names;
}

CompanyInfo loadCompany(db::Connection& conn) {
    CompanyInfo c;
    const db::RowSet rs = db::Query::select(conn, QStringLiteral("SELECT FIRST 1 * FROM ZLCOMPANY"));
    // An empty table gives a CompanyInfo with every field at its default.
    if (rs.rows.isEmpty()) return c;
    // Columns are looked up by name in row 0, and each value is trimmed.
    auto text = [&](const char* column) { return rs.value(0, QLatin1String(column)).toString().trimmed(); };
    c.name = text("COMPANYNAME");
    c.addr = text("COMPANYADDR");
    c.man = text("COMPANYMAN");
    c.phone = text("COMPANYPHONE");
    c.fax = text("COMPANYFAX");
    c.email = text("COMPANYEMAIL");
    c.yb = text("COMPANYYB");
    c.url = text("COMPANYURL");
    c.note = text("COMPANYNOTE");
    return c;
}

void saveCompany(db::Connection& conn, const CompanyInfo& info) {
    const QVariantMap values{
        {"sName", info.name.trimmed()},   {"sAddr", info.addr.trimmed()}, {"sMan", info.man.trimmed()},
        {"sPhone", info.phone.trimmed()}, {"sFax", info.fax.trimmed()},   {"sEmail", info.email.trimmed()},
        {"sYB", info.yb.trimmed()},       {"sURL", info.url.trimmed()},   {"sNote", info.note.trimmed()}};
    // Both statements run inside one unit of work; an exception from either one means commit is
    // never reached.
    db::UnitOfWork work(conn);
    db::Query q(conn);
    // The table has no key: the first row is the one its record key picks.
    const int changed = q.exec(
        QStringLiteral("UPDATE ZLCOMPANY SET COMPANYNAME=:sName, COMPANYADDR=:sAddr, COMPANYMAN=:sMan, "
                       "COMPANYPHONE=:sPhone, COMPANYFAX=:sFax, COMPANYEMAIL=:sEmail, COMPANYYB=:sYB, "
                       "COMPANYURL=:sURL, COMPANYNOTE=:sNote WHERE RDB$DB_KEY = (SELECT FIRST 1 "
                       "RDB$DB_KEY FROM ZLCOMPANY)"),
        values);
    // If there was no first row to update, the table is empty, so a row is added with the same
    // values.
    if (changed == 0)
        q.exec(QStringLiteral("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYMAN, COMPANYPHONE, "
                              "COMPANYFAX, COMPANYEMAIL, COMPANYYB, COMPANYURL, COMPANYNOTE) VALUES (:sName, "
                              ":sAddr, :sMan, :sPhone, :sFax, :sEmail, :sYB, :sURL, :sNote)"),
               values);
    work.commit();
}

} // namespace cl
