#pragma once
// The master-data list page with a search bar above the grid:
//   Label1 "查询字段 ", cbbField (rebuilt by FillFieldList on every drop-down; every key but Enter refused),
//   edtKey "查询内容", cbxLike "精确查询" (checked: exact match), btnSearch "查找(&S)".
//
// BuildSearch turns the chosen field and the key into a condition for RefreshRecord with the key
// bound as :p1 (" WHERE UPPER(field) = UPPER(:p1)", or LIKE with "%key%": letters in either case),
// so a key holds any characters, single quotes included. Field names come only from the page's
// own list.
#include "app/forms/base/UnitBaseBaseInfoManagerForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One entry of a search-field list: the column used in SQL and the caption shown.
struct TFieldObj {
    QString FEnName;
    QString FChName;
};

class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoLeftManager(QWidget* parent = nullptr);

    // Appends the page's search fields to cbbField with AddField (empty in the base).
    virtual void FillFieldList();
    // Builds the condition for the field and key and refreshes with it; an empty key lists all.
    virtual void BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact);

    // The search button: asks for a field when none is chosen, else BuildSearch with the
    // chosen field, the trimmed key and the exact flag.
    void btnSearchClick();

    // The condition BuildSearch passes on, and its bound values. An empty key gives no
    // condition; a contains search matches the key literally. Throws std::invalid_argument for a
    // field name that is not a column name.
    static QString searchCondition(const QString& fieldName, const QString& key, bool exact,
                                   QVariantMap& params);

    // Adds an item to cbbField that carries its entry.
    void AddField(const QString& enName, const QString& chName);
    // The entry of an item of cbbField (empty when out of range).
    TFieldObj fieldObj(int index) const;
    // Rebuilds the list (what a drop-down does), keeping the chosen field when it is still listed.
    void refillFields();

    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    TComboBox* cbbField = nullptr;
    QLabel* lbKey = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;

protected:
    // The search bar's layout (pages add their own controls after the search button).
    QHBoxLayout* searchBarLayout() const { return m_barLayout; }

private:
    QHBoxLayout* m_barLayout = nullptr;
};
