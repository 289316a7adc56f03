#pragma once
// The data module: the one account-set connection of a session, the settings in memory, the
// session values and the small services many windows share. No widgets: messages and the
// progress window go through the prompt seam.
#include "core/Decimal.h"
#include "core/IniFile.h"
#include "core/SysSet.h"
#include "data/sets/AccountSets.h"
#include "data/driver/FbDatabase.h"
#include "data/ProgramDir.h"
#include "data/stores/UserRights.h"

#include <QDate>
#include <QVector>
#include <functional>

namespace cl {

struct CompanyInfo {
    QString name, addr, phone, fax, man, email, url, note, yb;
};

// One row of the in-memory caption table (SYSFIELDINFO).
struct FieldCaption {
    QString table, field, showName, flag;
};

// Which caption rows to use; empty members match everything, comparisons ignore case.
struct CaptionFilter {
    QString table;
    QString flag; // compared only when flagSet
    bool flagSet = false;
    QString field;
};

struct ConnectOutcome {
    enum Next { Proceed, EndProgram, ShowNetConfig, ShowYunConfig };
    Next next = Proceed;
    QString message; // the error box text when not Proceed
    bool ok() const { return next == Proceed; }
};

class Tdm {
public:
    explicit Tdm(const ProgramDir& dir);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // Start-up step 7: connects to the chosen account set according to the mode and, on
    // success, loads the settings (InitVar) and sets the fetch mode.
    ConnectOutcome connect(int dbType, const QString& accountSetName, const QString& serverFolder);
    void ConnToLocalFireBird(const QString& accountSetName);
    void ConnToNetFireBird(const QString& accountSetName, const QString& serverFolder);
    void ConnToYunFireBird(const QString& accountSetName, const QString& serverFolder);
    void InitVar();

    const ProgramDir& programDir() const { return m_dir; }
    db::Connection& conn() { return m_conn; }
    IniFile& ini() { return m_ini; }
    SysSettings& settings() { return m_settings; }
    const SysSettings& settings() const { return m_settings; }
    // Display formats of prices, quantities and amounts ("0." plus 0..4 zeros).
    QString priceFormat() const { return m_settings.priceSet; }
    QString countFormat() const { return m_settings.countSet; }
    QString moneyFormat() const { return m_settings.moneySet; }
    // Fetch rows on demand (iPage) instead of all at once.
    bool fetchOnDemand() const { return m_settings.iPage; }
    const CompanyInfo& company() const { return m_company; }
    // The company details after the settings window saved them.
    void setCompany(const CompanyInfo& info) { m_company = info; }
    const QVector<FieldCaption>& captions() const { return m_captions; }
    void setCaptions(const QVector<FieldCaption>& rows) { m_captions = rows; }

    // Session values.
    QString userName, userCode, userPwd;
    QString accountSetName, serverFolder;
    // The logged-in operator's rights, loaded when the main window is created.
    UserRights rights;
    bool isAdmin() const { return isAdminCode(userCode); }

    // Services. They run on the session connection and open no transactions of their own:
    // inside an open db::UnitOfWork (a bill's save or audit) they read its uncommitted rows,
    // never wait on its locks, and their writes (WriteLog) commit or roll back with it; outside
    // one, reads are read-only and a write commits at once.
    QString GetBillCode(const QString& table, const QString& column, const QString& header,
                        const QDate& today = QDate::currentDate());
    QString GetAutoCode(const QString& table, const QString& column, const QString& prefix);
    // Numbers are computed, not reserved: runs insert(code) with a fresh nextCode() until the
    // insert no longer hits the key (another user took the number), at most `attempts` times.
    static QString insertWithFreshCode(const std::function<QString()>& nextCode,
                                       const std::function<void(const QString&)>& insert, int attempts = 5);
    bool CheckStock(const QString& spCode, const QString& ckName, Decimal qty);
    bool HaveValue(const QString& table, const QString& column, const QString& value);
    QString GetDefaultEmp();
    QString GetDefaultCK();
    QString GetDepotName(int id);
    QString GetZlClassCodeAndName(const QString& classTable, int id);
    // Caption of the first matching row, or empty.
    QString GetFieldInfo(const CaptionFilter& filter) const;
    // Calls apply(field, caption) for every matching row (a grid sets its column titles).
    void GetFieldInfo(const CaptionFilter& filter,
                      const std::function<void(const QString& field, const QString& caption)>& apply) const;
    void WriteLog(const QString& text) noexcept;
    // True when some product in use is outside its stock limits; the rows stay in warningRows().
    bool IfShowStockWarning();
    const db::RowSet& warningRows() const { return m_warningRows; }

    // Calculated fields: the amount still open on a bill, and the stock value. Values are read
    // through Decimal::fromVariant: a double or other non-decimal throws DecimalError.
    static QVariant NoGet(const QVariant& ysMoney, const QVariant& getedMoney);
    static QVariant StockMoney(const QVariant& spQty, const QVariant& spPrice);

    // Identifier check for table and column names passed to the services (letters, digits, _ and $).
    static void checkIdentifier(const QString& name);
    // The statement behind the numbers and auto codes: the greatest value of `column` in `table`
    // that starts with the parameter :sPrefix, found through the column's index.
    static QString lastCodeSql(const QString& table, const QString& column);

private:
    // The greatest value of `column` in `table` that starts with `prefix` (table and column checked).
    QString maxCodeLike(const QString& table, const QString& column, const QString& prefix);

    ProgramDir m_dir;
    IniFile m_ini;
    SysSettings m_settings;
    db::Connection m_conn;
    CompanyInfo m_company;
    QVector<FieldCaption> m_captions;
    db::RowSet m_warningRows;
};

// The session's data module: set once by start-up (and by tests), read by every window.
Tdm& dm();
bool hasDm();
void setDm(Tdm* module);

} // namespace cl
