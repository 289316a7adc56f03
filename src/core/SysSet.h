#pragma once
// The schema of SysSet.ini, the per-installation settings file beside the program: every key
// with its type, its value when absent and, where it has one, the value written on first run.
#include <QString>

namespace cl {

class IniFile;

namespace sysset {

// File and section names as the program writes them (matching is case-insensitive anyway).
inline constexpr QLatin1String FileName("SysSet.ini");
inline constexpr QLatin1String SectionSys("SysSet");
inline constexpr QLatin1String SectionFloat("FloatSet");
inline constexpr QLatin1String SectionServer("Servercfg");

// Connection modes (key DBType).
inline constexpr int DbTypeLocal = 326;
inline constexpr int DbTypeLan = 929;
inline constexpr int DbTypeCloud = 912;

// Section FloatSet.
inline constexpr QLatin1String PriceSet("PriceSet");
inline constexpr QLatin1String CountSet("CountSet");
inline constexpr QLatin1String MoneySet("MoneySet");
// Section SysSet.
inline constexpr QLatin1String DBType("DBType");
inline constexpr QLatin1String SavedPopPrint("SavedPopPrint");
inline constexpr QLatin1String SaveAndSh("SaveAndSh");
inline constexpr QLatin1String DefaultEmp("DefaultEmp");
inline constexpr QLatin1String DefaultCK("DefaultCK");
inline constexpr QLatin1String FontSize("FontSize");
inline constexpr QLatin1String MultiDB("MultiDB");
inline constexpr QLatin1String IPage("iPage");
inline constexpr QLatin1String PageCount("PageCount");
inline constexpr QLatin1String IfLogin("IfLogin");
inline constexpr QLatin1String ManType("ManType");
inline constexpr QLatin1String AutoDir("AutoDir");
inline constexpr QLatin1String HelpTip("HelpTip");
inline constexpr QLatin1String AutoSpCode("AutoSpCode");
inline constexpr QLatin1String AutoEmpCode("AutoEmpCode");
inline constexpr QLatin1String AutoCusCode("AutoCusCode");
inline constexpr QLatin1String LastLoginUser("LastLoginUser");
inline constexpr QLatin1String IOutPriceInCos("iOutPriceInCos");
inline constexpr QLatin1String IInPriceInCos("iInPriceInCos");
inline constexpr QLatin1String IStockTip("iStockTip");
inline constexpr QLatin1String IShowZero("iShowZero");
inline constexpr QLatin1String IShowWarning("iShowWarning");
inline constexpr QLatin1String IDefaultUI("iDefaultUI");
inline constexpr QLatin1String SpState("SpState");
inline constexpr QLatin1String SameSpName("SameSpName");
inline constexpr QLatin1String SameSpKg("SameSpKg");
inline constexpr QLatin1String IME("IME");
inline constexpr QLatin1String Printer("Printer");
inline constexpr QLatin1String PrintfCloseFrm("printfclosefrm");
inline constexpr QLatin1String ReportsState("reportsstate");
// Section Servercfg.
inline constexpr QLatin1String ServerIP("ServerIP");
inline constexpr QLatin1String ServerPort("ServerPort");
inline constexpr QLatin1String LoginNetName("LoginNetName");
inline constexpr QLatin1String PWD("PWD");
inline constexpr QLatin1String UKEY("UKEY");
// The port of the directory service on the server host, and its shared key as derived and stored
// by servicekey::toStored (never the key as typed).
inline constexpr QLatin1String ServicePort("ServicePort");
inline constexpr QLatin1String ServiceKey("ServiceKey");
inline constexpr quint16 DefaultServicePort = 9290;

// Values used when a key is absent that differ by reader.
inline constexpr QLatin1String CountSetShownInSettingsForm("0."); // settings form, CountSet absent
inline const QString NoPrinterChosen = QStringLiteral("请选择打印机");

} // namespace sysset

// The settings as the data module holds them in memory. Member defaults are the values used
// when a key is absent from the file.
struct SysSettings {
    // FloatSet: display formats "0." followed by 0..4 zeros.
    QString priceSet = QStringLiteral("0.00");
    QString countSet = QStringLiteral("0.00");
    QString moneySet = QStringLiteral("0.00");

    // SysSet
    int dbType = sysset::DbTypeLocal;
    bool savedPopPrint = false;
    bool saveAndSh = false;
    QString defaultEmp;
    QString defaultCK;
    int fontSize = 8;
    int multiDB = 326;
    bool iPage = false;
    int pageCount = 100;
    bool ifLogin = false;
    bool manType = false;
    QString autoDir; // program directory + "Backup" when absent
    bool helpTip = false;
    bool autoSpCode = true;
    bool autoEmpCode = true;
    bool autoCusCode = true;
    QString lastLoginUser = QStringLiteral("admin");
    bool iOutPriceInCos = false;
    bool iInPriceInCos = false;
    bool iStockTip = false;
    bool iShowZero = false;
    bool iShowWarning = false;
    int iDefaultUI = 1;
    bool spState = false;
    bool sameSpName = false;
    bool sameSpKg = false;
    QString ime; // empty when absent: the caller substitutes the first installed input method
    QString printer = sysset::NoPrinterChosen;
    bool printfCloseFrm = false;
    bool reportsState = false;

    // Servercfg
    QString serverIP = QStringLiteral("127.0.0.1");
    QString serverPort = QStringLiteral("9291");
    QString loginNetName = QStringLiteral("SYSDBA");
    // PWD decoded from Base64 (the built-in password when the key is absent). When the stored
    // text is not valid Base64 of UTF-8 text, serverPassword is empty and serverPasswordValid false.
    QString serverPassword;
    bool serverPasswordValid = true;
    QString ukey; // as stored (still Base64)
    // The directory service: its port (9290 when absent or not a port number) and its key as
    // stored ("hmac1:" + hex, see core/ServiceKey.h; empty when none is set).
    quint16 servicePort = sysset::DefaultServicePort;
    QString serviceKey;
};

// The program directory with a trailing '/'.
QString withTrailingSlash(const QString& dir);

// Reads every key; absent keys and non-numbers take the defaults above. `programDir` (for the
// AutoDir default) is the folder of the settings file when empty.
SysSettings loadSysSettings(const IniFile& ini, const QString& programDir = QString());
// Reads only the Servercfg keys (server, port, login, password, cloud key); every other member
// keeps its default.
SysSettings loadServerSettings(const IniFile& ini);

// Writes, in one rewrite of the file, every key that has a first-run value. Returns false
// (see ini.errorString()) when the file could not be written.
bool writeFirstRun(IniFile& ini, const QString& programDir);

// What the data module does on connecting: write the first-run values when the file does not
// exist yet (an existing file is never completed), then read it.
SysSettings loadOrCreateSysSettings(IniFile& ini, const QString& programDir);

// Stores the directory service's key as typed (derived, never in the clear; an empty key removes
// it) and leaves the settings file readable by its owner only. False when it could not be written.
bool writeServiceKey(IniFile& ini, const QString& typed);

// DBType of the settings file at `iniPath`; 326 when the file, the section or the key is absent.
int readDbType(const QString& iniPath);

} // namespace cl
