#pragma once
// The home page "软件首页": the functions of the main menu as large buttons on four tabs. Every
// button, popup entry and report row runs a main-menu entry; when that entry is disabled (the
// operator has no right to it) the refusal box is shown instead. The page cannot be closed.
#include <QWidget>
#include <functional>
#include <initializer_list>

class QAction;
class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;
class QToolButton;

class TfrmUI : public QWidget {
    Q_OBJECT

public:
    // Finds a main-menu entry by its name; nullptr when the menu has no such entry.
    using EntryLookup = std::function<QAction*(const QString& name)>;

    explicit TfrmUI(EntryLookup lookup, QWidget* parent = nullptr);

    static QString refusalText();
    // The tab shown first for the setting iDefaultUI: 0..3 as given, anything else the second tab.
    static int tabForSetting(int iDefaultUI);

    // Runs a main-menu entry the way a button does: triggers it when it is enabled (the three
    // period-report entries open the popup of their two kinds at the mouse), otherwise shows the
    // refusal box. Returns whether the entry ran.
    bool runEntry(const QString& name);
    // Clicks of the report list, by row position.
    void runReportRow(int row);

    QTabWidget* pcUI = nullptr;
    QListWidget* lstReport = nullptr;
    QMenu* popType = nullptr;  // "类型设置"
    QMenu* popQuery = nullptr; // "查询统计"
    QMenu* popSale = nullptr; // "按整单统计" / "按商品统计" of the daily, monthly or yearly reports

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct ButtonDef;
    QToolButton* addButton(QWidget* owner, const ButtonDef& def);
    // The buttons in rows of three on `box`.
    QGridLayout* buttonGrid(QWidget* box, std::initializer_list<ButtonDef> defs);
    QAction* addPopupEntry(QMenu* menu, const QString& caption, const QString& entry);
    QWidget* buildQuickStart();
    QWidget* buildBaseInfo();
    QWidget* buildStock();
    QWidget* buildSystem();
    void showSalePopup(const QString& entry);

    EntryLookup m_lookup;
    QString m_saleEntry; // the period-report entry whose kinds popSale offers
};
