#pragma once
// The settings window's side of the settings: what its three tabs show and how each tab is saved.
//
//   - the decimal tab: three number formats ("0." followed by 0..4 zeros) in section FloatSet;
//   - the options tab: the flags, numbers and texts of section SysSet the window edits;
//   - the company tab: the first row of ZLCOMPANY.
//
// A tab is saved as one rewrite of the settings file (all its keys or none) and only then copied
// into the settings in memory; a file that cannot be written leaves file and memory as they were.
// The company row is written in one transaction and then copied into the data module.
#include "core/IniFile.h"
#include "core/SysSet.h"
#include "data/driver/FbDatabase.h"

#include <QString>
#include <QStringList>

namespace cl {

struct CompanyInfo;
class Tdm;

// Number formats of the decimal tab: n places <-> "0." followed by n zeros (n clamped to 0..4).
QString decimalFormat(int places);
// The places a stored format shows: its length minus the position of its point, 0..4; a text
// without a point shows 0.
int decimalPlaces(const QString& format);

// The values of the decimal tab as stored.
struct DecimalSettings {
    int pricePlaces = 2;
    int countPlaces = 0; // CountSet absent: the form shows no decimals
    int moneyPlaces = 2;
};

// The values of the options tab.
struct SystemOptions {
    bool ifLogin = false, manType = false, outPriceInCos = false, inPriceInCos = false, stockTip = false,
         showZero = false, showWarning = false, spState = false, sameSpName = false, sameSpKg = false,
         savedPopPrint = false, saveAndSh = false, autoSpCode = true, autoEmpCode = true, autoCusCode = true,
         iPage = false;
    int fontSize = 8;    // 8..22
    int pageCount = 100; // 100..500
    int defaultUI = 1;   // 0..3
    QString ime;
    QString autoDir;
};

// The pick lists' ranges.
inline constexpr int MinFontSize = 8, MaxFontSize = 22;
inline constexpr int MinPageCount = 100, MaxPageCount = 500, PageCountStep = 50;

class SettingsStore {
public:
    // `ini` is the settings file, `memory` the settings the data module holds, `programDir` the
    // folder whose "Backup" is the default backup folder.
    SettingsStore(IniFile& ini, SysSettings& memory, const QString& programDir);

    DecimalSettings loadDecimals() const;
    SystemOptions loadOptions() const;

    // Writes PriceSet, CountSet and MoneySet in one rewrite and then sets the formats in memory.
    // False with error() set when the file could not be written (memory unchanged).
    bool saveDecimals(const DecimalSettings& d);
    // Writes every key of the options tab in one rewrite (IME and the backup folder trimmed) and
    // then sets the same values in memory. The backup folder must be an existing folder that can
    // be written to (see backupFolderProblem); otherwise nothing is written.
    bool saveOptions(const SystemOptions& o);

    QString error() const { return m_error; }

private:
    IniFile& m_ini;
    SysSettings& m_memory;
    QString m_programDir;
    QString m_error;
};

// Why `folder` cannot take the automatic backups: empty when it is an existing folder whose
// permissions allow writing and in which a file can be created, otherwise the message to show.
QString backupFolderProblem(const QString& folder);

// The input methods the settings window offers: the input-method plugins of the toolkit's
// installation, plus `stored` (trimmed) at the front when it is not among them, so that opening
// the list never replaces the stored choice. Empty names are left out.
QStringList inputMethodChoices(const QString& stored);
// The installed input-method plugins (names of the toolkit's platform input context plugins).
QStringList installedInputMethods();

// The first ZLCOMPANY row (all empty when there is none), fields trimmed.
CompanyInfo loadCompany(db::Connection& conn);
// Writes the nine fields (trimmed) into the first ZLCOMPANY row, adding the row when the table is
// empty, in one transaction. Throws db::DbError on failure (nothing changed).
void saveCompany(db::Connection& conn, const CompanyInfo& info);

} // namespace cl
