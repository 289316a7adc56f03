/*
 * Maps SysSet.ini to SysSettings and back through IniFile. The loaders open their own IniFile on
 * the given path and wrap every read in beginUpdate/endUpdate, so one reading of the file serves
 * all keys. Each read passes the member's current value as its fallback, so absent keys keep the
 * struct defaults. writeFirstRun writes the first-run subset in one update, and
 * loadOrCreateSysSettings calls it only when the file is missing; writeServiceKey and readDbType
 * each touch a single key.
 */
#include "SysSet.h"

#include "Defaults.h"
#include "IniFile.h"
#include "ServiceKey.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cl {

using namespace sysset;

// Converts native separators and appends '/' only when it is missing: on Windows "C:\App" gives
// "C:/App/", "C:/App/" is returned as is, and an empty string gives "/".
QString withTrailingSlash(const QString& dir) {
    QString d = QDir::fromNativeSeparators(dir);
    if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
    return d;
}

static QString backupDir(const QString& programDir) {
    // The result is always in '/' form with no trailing slash: "C:\App" gives "C:/App/Backup".
    return withTrailingSlash(programDir) + QStringLiteral("Backup");
}

// The Servercfg keys into `s`; `ini` should be inside an update (one reading of the file).
static void readServer(const IniFile& ini, SysSettings& s) {
    s.serverIP = ini.readString(SectionServer, ServerIP, s.serverIP);
    s.serverPort = ini.readString(SectionServer, ServerPort, s.serverPort);
    s.loginNetName = ini.readString(SectionServer, LoginNetName, s.loginNetName);
    // Testing contains() instead of reading with a fallback means a key that is present but empty
    // still goes through base64DecodeText rather than falling back to the built-in password.
    if (ini.contains(SectionServer, PWD)) {
        s.serverPassword = base64DecodeText(ini.readString(SectionServer, PWD), &s.serverPasswordValid);
    } else {
        s.serverPassword = defaults::DatabasePassword;
    }
    s.ukey = ini.readString(SectionServer, UKEY, s.ukey);
    bool ok = false;
    // There is no fallback here: a value that fails toUInt, or "0", or "70000", leaves servicePort
    // at 9290, while " 9300 " is trimmed and taken.
    const uint port = ini.readString(SectionServer, ServicePort).trimmed().toUInt(&ok);
    if (ok && port > 0 && port <= 65535) s.servicePort = quint16(port);
    // Trimmed, so blanks around the value in the file do not become part of the stored key.
    s.serviceKey = ini.readString(SectionServer, ServiceKey).trimmed();
}

SysSettings loadSysSettings(const IniFile& file, const QString& programDir) {
    // With no programDir, the folder holding the settings file is used instead, e.g.
    // ".../App/SysSet.ini" gives ".../App"; it matters only for the AutoDir fallback.
    const QString dir = programDir.isEmpty() ? QFileInfo(file.path()).absolutePath() : programDir;
    // Every read of an IniFile reads the file again; inside an update (nothing is written) all
    // the reads below share one reading of it.
    IniFile ini(file.path());
    // This is a separate IniFile on the same path, since `file` is const; the endUpdate at the end
    // must pair with this call.
    ini.beginUpdate();
    SysSettings s;
    // Each helper passes the member's current value as the fallback, so a missing key leaves the
    // SysSettings default in place.
    auto str = [&](QLatin1String sec, QLatin1String key, QString& v) { v = ini.readString(sec, key, v); };
    auto num = [&](QLatin1String sec, QLatin1String key, int& v) { v = ini.readInt(sec, key, v); };
    auto flag = [&](QLatin1String sec, QLatin1String key, bool& v) { v = ini.readBool(sec, key, v); };

    str(SectionFloat, PriceSet, s.priceSet);
    str(SectionFloat, CountSet, s.countSet);
    str(SectionFloat, MoneySet, s.moneySet);

    num(SectionSys, DBType, s.dbType);
    flag(SectionSys, SavedPopPrint, s.savedPopPrint);
    flag(SectionSys, SaveAndSh, s.saveAndSh);
    str(SectionSys, DefaultEmp, s.defaultEmp);
    str(SectionSys, DefaultCK, s.defaultCK);
    num(SectionSys, FontSize, s.fontSize);
    num(SectionSys, MultiDB, s.multiDB);
    flag(SectionSys, IPage, s.iPage);
    num(SectionSys, PageCount, s.pageCount);
    flag(SectionSys, IfLogin, s.ifLogin);
    flag(SectionSys, ManType, s.manType);
    // Set before the read so that an absent AutoDir falls back to the program directory plus
    // "Backup", which a fixed member default cannot express.
    s.autoDir = backupDir(dir);
    str(SectionSys, AutoDir, s.autoDir);
    flag(SectionSys, HelpTip, s.helpTip);
    flag(SectionSys, AutoSpCode, s.autoSpCode);
    flag(SectionSys, AutoEmpCode, s.autoEmpCode);
    flag(SectionSys, AutoCusCode, s.autoCusCode);
    str(SectionSys, LastLoginUser, s.lastLoginUser);
    flag(SectionSys, IOutPriceInCos, s.iOutPriceInCos);
    flag(SectionSys, IInPriceInCos, s.iInPriceInCos);
    flag(SectionSys, IStockTip, s.iStockTip);
    flag(SectionSys, IShowZero, s.iShowZero);
    flag(SectionSys, IShowWarning, s.iShowWarning);
    num(SectionSys, IDefaultUI, s.iDefaultUI);
    flag(SectionSys, SpState, s.spState);
    flag(SectionSys, SameSpName, s.sameSpName);
    flag(SectionSys, SameSpKg, s.sameSpKg);
    str(SectionSys, IME, s.ime);
    str(SectionSys, Printer, s.printer);
    flag(SectionSys, PrintfCloseFrm, s.printfCloseFrm);
    flag(SectionSys, ReportsState, s.reportsState);

    // Shares the open update with the keys above, so it must run before endUpdate.
    readServer(ini, s);
    ini.endUpdate();
    return s;
}

SysSettings loadServerSettings(const IniFile& file) {
    // Uses the same single-reading pattern as loadSysSettings, limited to the Servercfg keys.
    IniFile ini(file.path());
    ini.beginUpdate();
    SysSettings s;
    readServer(ini, s);
    ini.endUpdate();
    return s;
}

bool writeFirstRun(IniFile& ini, const QString& programDir) {
    // The first-run values are the defaults, except CountSet and AutoDir.
    const SysSettings d;
    ini.beginUpdate();
    ini.writeString(SectionFloat, PriceSet, d.priceSet);
    // Writes the settings form's value "0." rather than the "0.00" a reader gets when the key is
    // absent.
    ini.writeString(SectionFloat, CountSet, CountSetShownInSettingsForm);
    ini.writeString(SectionFloat, MoneySet, d.moneySet);

    ini.writeInt(SectionSys, DBType, d.dbType);
    ini.writeBool(SectionSys, SavedPopPrint, d.savedPopPrint);
    ini.writeBool(SectionSys, SaveAndSh, d.saveAndSh);
    ini.writeString(SectionSys, DefaultEmp, d.defaultEmp);
    ini.writeString(SectionSys, DefaultCK, d.defaultCK);
    ini.writeInt(SectionSys, FontSize, d.fontSize);
    ini.writeInt(SectionSys, MultiDB, d.multiDB);
    ini.writeBool(SectionSys, IPage, d.iPage);
    ini.writeInt(SectionSys, PageCount, d.pageCount);
    ini.writeBool(SectionSys, IfLogin, d.ifLogin);
    ini.writeBool(SectionSys, ManType, d.manType);
    // Written with native separators (backslashes on Windows), while the fallback used by
    // loadSysSettings is in '/' form.
    ini.writeString(SectionSys, AutoDir, QDir::toNativeSeparators(backupDir(programDir)));
    ini.writeBool(SectionSys, HelpTip, d.helpTip);
    ini.writeBool(SectionSys, AutoSpCode, d.autoSpCode);
    ini.writeBool(SectionSys, AutoEmpCode, d.autoEmpCode);
    ini.writeBool(SectionSys, AutoCusCode, d.autoCusCode);
    ini.writeString(SectionSys, LastLoginUser, d.lastLoginUser);
    ini.writeBool(SectionSys, IOutPriceInCos, d.iOutPriceInCos);
    ini.writeBool(SectionSys, IInPriceInCos, d.iInPriceInCos);
    ini.writeBool(SectionSys, IStockTip, d.iStockTip);
    ini.writeBool(SectionSys, IShowZero, d.iShowZero);
    ini.writeBool(SectionSys, IShowWarning, d.iShowWarning);
    ini.writeInt(SectionSys, IDefaultUI, d.iDefaultUI);
    ini.writeBool(SectionSys, SpState, d.spState);

    ini.writeString(SectionServer, ServerIP, d.serverIP);
    ini.writeString(SectionServer, LoginNetName, d.loginNetName);
    // The built-in password is stored Base64-encoded, matching the decoding done in readServer.
    ini.writeString(SectionServer, PWD, base64EncodeText(defaults::DatabasePassword));
    // Every write above lands in the single rewrite done here, and its result becomes the
    // function's result.
    return ini.endUpdate();
}

SysSettings loadOrCreateSysSettings(IniFile& ini, const QString& programDir) {
    // Only existence is tested: an existing file that lacks some keys is read as it is, with
    // defaults filling the gaps.
    if (!ini.exists()) writeFirstRun(ini, programDir);
    return loadSysSettings(ini, programDir);
}

bool writeServiceKey(IniFile& ini, const QString& typed) {
    // Permissions are narrowed only after a successful write; on failure nothing else is done.
    if (!ini.writeString(SectionServer, ServiceKey, servicekey::toStored(typed))) return false;
    // The derived key still opens the service: keep the file to its owner.
    QFile::setPermissions(ini.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

int readDbType(const QString& iniPath) {
    // Performs a single read on a temporary IniFile; one key needs no update.
    return IniFile(iniPath).readInt(SectionSys, DBType, DbTypeLocal);
}

} // namespace cl
