#pragma once
// The base of the movement, line and statistics pages: a query page with a left panel "查询信息"
// holding a date range and the button "生成报表", and rows whose ISSH column is false drawn in
// red.
//
// What every such page repeats:
//   - filter pairs: a check box (btn + name) and a combo beside it (cbb + name); the combo is
//     enabled exactly while its box is checked; a filter adds its condition only when checked
//     with a non-blank text, and the text is always bound, never pasted into the statement;
//   - creation (StartQueryPage): dates from the first to the last day of the current month, the
//     query run once, the saved layout, the stored captions and the operator's rights; a failure
//     says "初始化失败。" and leaves the page open;
//   - "生成报表" runs RefreshRecord; RefreshRecord builds the page's Select and hands it to
//     OpenQuery, which shows the progress window, opens it in the grid and reports a failure
//     after the page's message prefix.
#include "app/queries/UnitBaseQueryManager.h"

#include "data/queries/FilterMatch.h"

#include <QDate>
#include <QHash>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QFormLayout;
class TComboBox;

class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryLeftManager(QWidget* parent = nullptr);

    struct FilterPair {
        QCheckBox* box = nullptr;
        TComboBox* combo = nullptr;
    };
    // Adds a filter pair to the left panel: check box "btn<name>" captioned `caption`, combo
    // "cbb<name>" (its items from `fill` each time it drops down; typed keys discarded when
    // `choiceOnly`).
    FilterPair addFilter(const QString& name, const QString& caption, std::function<QStringList()> fill = {},
                         bool choiceOnly = false, bool checked = false);
    FilterPair filter(const QString& name) const { return m_filters.value(name); }
    // The filter's text when it is active (checked, non-blank), else empty.
    QString filterText(const QString& name) const;
    // Puts what a selection window chose into a filter's combo: `text` is shown and the combo
    // remembers `code` for it.
    static void setPicked(TComboBox* combo, const QString& code, const QString& text);
    // The active filter's value: the code a selection window chose, while the combo still shows
    // the text it put there; otherwise the text as typed (no code). Empty when inactive or blank.
    cl::queries::CodeOrText filterPick(const QString& name) const;
    // Adds "column = :param" bound to the filter's text when it is active.
    void applyFilter(cl::db::Select& query, const QString& name, const QString& column) const;
    // Adds "column >= :dDate1 AND column < the day after dDate2" (a date or time stamp column).
    void applyDateRange(cl::db::Select& query, const QString& column) const;

    // Runs the query in the grid with the progress window; a failure is shown as
    // errorPrefix + the error text. False on failure.
    bool OpenQuery(const cl::db::Select& query, const QString& errorPrefix);

    // The creation steps of such a page (call at the end of the page's constructor); the period
    // is the month of `today`.
    void StartQueryPage(const QDate& today = QDate::currentDate());

    QTabWidget* pgLeft = nullptr;
    QWidget* tsLeft = nullptr;
    QDateEdit* dDate1 = nullptr;
    QDateEdit* dDate2 = nullptr;
    QPushButton* btnCount = nullptr;

    // The dates a page opens with: the first and the last day of `today`'s month.
    static QDate firstDayOf(const QDate& today) { return QDate(today.year(), today.month(), 1); }
    static QDate lastDayOf(const QDate& today) {
        return QDate(today.year(), today.month(), today.daysInMonth());
    }

protected:
    QFormLayout* leftLayout() const { return m_leftLayout; }

private:
    QFormLayout* m_leftLayout = nullptr;
    QHash<QString, FilterPair> m_filters;
};
