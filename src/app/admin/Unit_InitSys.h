#pragma once
// "系统初始化": empties chosen tables of the account set. Compact it offers the two usual choices;
// "高级选项>>" shows the table list. Clearing asks first (naming the tables), offers a backup
// when the backup command is available, and then clears all chosen tables in one unit of work.
#include "app/forms/base/UnitBaseForm.h"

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
