#pragma once
// "系统初始化": empties chosen tables of the account set. Compact it offers the two usual choices;
// "高级选项>>" shows the table list. Clearing asks first (naming the tables), offers a backup
// when the program provides one, and then clears all chosen tables in one unit of work. When the
// user asked for a backup and it was not made, nothing is cleared.
#include "app/forms/base/UnitBaseForm.h"

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class TfrmInitSys : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int CompactHeight = 198;
    static constexpr int FullHeight = 603;
    enum Column { ColTable, ColDescription, ColState, ColumnCount };

    explicit TfrmInitSys(QWidget* parent = nullptr);
    static void execute(QWidget* parent = nullptr);

    // The backup offered before clearing: runs over the window and says whether a backup was
    // made. Empty (the default) means no backup is offered; the application installs its own.
    using BackupRunner = std::function<bool(QWidget* over)>;
    static BackupRunner& backupRunner();

    void setAdvanced(bool on);
    bool isAdvanced() const { return m_advanced; }
    void checkAll(bool on);
    void chooseBusinessData(); // "清空业务数据，保留基础资料"
    void chooseAllData();      // "清空系统所有数据"
    QStringList checkedTables() const;
    void setChecked(const QString& table, bool on);
    QString stateOf(const QString& table) const;
    // "开始清除(&Y)".
    void btnStartClick();

    QRadioButton* rbBusiness = nullptr;
    QRadioButton* rbAll = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnMore = nullptr;
    QTableWidget* lvTables = nullptr;
    QRadioButton* rbCheckAll = nullptr;
    QRadioButton* rbCheckNone = nullptr;

private:
    int rowOf(const QString& table) const;
    QWidget* m_advancedPart = nullptr;
    bool m_advanced = false;
};
