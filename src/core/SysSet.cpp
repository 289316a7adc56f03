#include "SysSet.h"

#include "Defaults.h"
#include "IniFile.h"
#include "TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace cl {

using namespace sysset;

QString withTrailingSlash(const QString& dir) {
    QString d = QDir::fromNativeSeparators(dir);
    if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
    return d;
}

static QString backupDir(const QString& programDir) {
    return withTrailingSlash(programDir) + QStringLiteral("Backup");
}

SysSettings loadSysSettings(const IniFile& ini, const QString& programDir) {
    const QString dir = programDir.isEmpty() ? QFileInfo(ini.path()).absolutePath() : programDir;
    SysSettings s;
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

    str(SectionServer, ServerIP, s.serverIP);
    str(SectionServer, ServerPort, s.serverPort);
    str(SectionServer, LoginNetName, s.loginNetName);
    if (ini.contains(SectionServer, PWD)) {
        s.serverPassword = base64DecodeText(ini.readString(SectionServer, PWD), &s.serverPasswordValid);
    } else {
        s.serverPassword = defaults::DatabasePassword;
    }
    str(SectionServer, UKEY, s.ukey);
    return s;
}

bool writeFirstRun(IniFile& ini, const QString& programDir) {
    ini.beginUpdate();
    ini.writeString(SectionFloat, PriceSet, QStringLiteral("0.00"));
    ini.writeString(SectionFloat, CountSet, QStringLiteral("0."));
    ini.writeString(SectionFloat, MoneySet, QStringLiteral("0.00"));

    ini.writeInt(SectionSys, DBType, DbTypeLocal);
    ini.writeBool(SectionSys, SavedPopPrint, false);
    ini.writeBool(SectionSys, SaveAndSh, false);
    ini.writeString(SectionSys, DefaultEmp, QString());
    ini.writeString(SectionSys, DefaultCK, QString());
    ini.writeInt(SectionSys, FontSize, 8);
    ini.writeInt(SectionSys, MultiDB, 326);
    ini.writeBool(SectionSys, IPage, false);
    ini.writeInt(SectionSys, PageCount, 100);
    ini.writeBool(SectionSys, IfLogin, false);
    ini.writeBool(SectionSys, ManType, false);
    ini.writeString(SectionSys, AutoDir, QDir::toNativeSeparators(backupDir(programDir)));
    ini.writeBool(SectionSys, HelpTip, false);
    ini.writeBool(SectionSys, AutoSpCode, true);
    ini.writeBool(SectionSys, AutoEmpCode, true);
    ini.writeBool(SectionSys, AutoCusCode, true);
    ini.writeString(SectionSys, LastLoginUser, QStringLiteral("admin"));
    ini.writeBool(SectionSys, IOutPriceInCos, false);
    ini.writeBool(SectionSys, IInPriceInCos, false);
    ini.writeBool(SectionSys, IStockTip, false);
    ini.writeBool(SectionSys, IShowZero, false);
    ini.writeBool(SectionSys, IShowWarning, false);
    ini.writeInt(SectionSys, IDefaultUI, 1);
    ini.writeBool(SectionSys, SpState, false);

    ini.writeString(SectionServer, ServerIP, QStringLiteral("127.0.0.1"));
    ini.writeString(SectionServer, LoginNetName, QStringLiteral("SYSDBA"));
    ini.writeString(SectionServer, PWD, base64EncodeText(defaults::DatabasePassword));
    return ini.endUpdate();
}

SysSettings loadOrCreateSysSettings(IniFile& ini, const QString& programDir) {
    if (!ini.exists()) writeFirstRun(ini, programDir);
    return loadSysSettings(ini, programDir);
}

int readDbType(const QString& iniPath) {
    return IniFile(iniPath).readInt(SectionSys, DBType, DbTypeLocal);
}

} // namespace cl
