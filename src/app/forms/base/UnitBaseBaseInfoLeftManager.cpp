/*
 * Builds the search bar above the grid and turns a chosen field and key into a bound condition for
 * RefreshRecord. Each combo item keeps its column name as item data and its caption as text.
 * fieldObj reads both back, and refillFields clears the box and refills it through FillFieldList
 * whenever the list drops down. btnSearchClick hands the chosen column to BuildSearch, which asks
 * the static searchCondition for the condition; the column name is checked against a pattern
 * before it goes into the SQL text, while the key only travels as the bound value p1.
 */
#include "app/forms/base/UnitBaseBaseInfoLeftManager.h"

#include "core/Prompter.h"
#include "data/driver/SelectQuery.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// The role QComboBox::addItem stores its user data under, so fieldObj reads back the column name
// that AddField put there.
constexpr int EnNameRole = Qt::UserRole;
}

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(QWidget* parent) : TfrmBaseBaseInfoManager(parent) {
    Panel2 = new QFrame(gridArea());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    m_barLayout = new QHBoxLayout(Panel2);
    m_barLayout->setContentsMargins(6, 3, 6, 3);
    Label1 = new QLabel(QStringLiteral("查询字段 "), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbbField = new TComboBox(Panel2);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->setTypingSwallowed(true);
    cbbField->setKeysSwallowed(true);
    cbbField->setMinimumWidth(130);
    // Every opening of the list rebuilds it, so FillFieldList runs many times on a cleared box and
    // must only append.
    cbbField->setOnDropDown([this] { refillFields(); });
    lbKey = new QLabel(QStringLiteral("查询内容"), Panel2);
    edtKey = new QLineEdit(Panel2);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(180);
    lbKey->setBuddy(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), Panel2);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查找(&S)"), Panel2);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    m_barLayout->addWidget(Label1);
    m_barLayout->addWidget(cbbField);
    m_barLayout->addSpacing(8);
    m_barLayout->addWidget(lbKey);
    m_barLayout->addWidget(edtKey);
    m_barLayout->addWidget(cbxLike);
    m_barLayout->addWidget(btnSearch);
    m_barLayout->addStretch();
    // Index 0 of the grid area's layout puts the bar above the grid.
    gridAreaLayout()->insertWidget(0, Panel2);

    // The guard reports the std::invalid_argument that searchCondition throws for a bad column
    // name, instead of letting it leave the click handler.
    connect(btnSearch, &QPushButton::clicked, this, [this] { guarded([this] { btnSearchClick(); }); });
}

void TfrmBaseBaseInfoLeftManager::FillFieldList() {}

void TfrmBaseBaseInfoLeftManager::AddField(const QString& enName, const QString& chName) {
    cbbField->addItem(chName, enName);
}

TFieldObj TfrmBaseBaseInfoLeftManager::fieldObj(int index) const {
    // Index -1 (nothing chosen) also gives an empty entry, which refillFields treats as no field
    // to keep.
    if (index < 0 || index >= cbbField->count()) return {};
    return {cbbField->itemData(index, EnNameRole).toString(), cbbField->itemText(index)};
}

void TfrmBaseBaseInfoLeftManager::refillFields() {
    // Read before clear, which drops the current selection.
    const QString chosen = fieldObj(cbbField->currentIndex()).FEnName;
    cbbField->clear();
    FillFieldList();
    int index = -1;
    // There is no break, so with duplicate column names the last match wins. For example, chosen
    // "CODE" and a rebuilt list with "code" at index 2 selects 2, and a name no longer listed
    // leaves index -1.
    for (int i = 0; i < cbbField->count() && !chosen.isEmpty(); ++i)
        if (fieldObj(i).FEnName.compare(chosen, Qt::CaseInsensitive) == 0) index = i;
    cbbField->setCurrentIndex(index);
}

void TfrmBaseBaseInfoLeftManager::btnSearchClick() {
    // An item with a blank caption counts as no choice, the same as index -1.
    if (cbbField->currentText().trimmed().isEmpty() || cbbField->currentIndex() < 0) {
        cl::ShowInfoMsg(QStringLiteral("请选择查询字段。"));
        cbbField->showPopup();
        return;
    }
    BuildSearch(fieldObj(cbbField->currentIndex()).FEnName.trimmed(), edtKey->text().trimmed(),
                cbxLike->isChecked());
}

QString TfrmBaseBaseInfoLeftManager::searchCondition(const QString& fieldName, const QString& key, bool exact,
                                                     QVariantMap& params) {
    // Cleared first so no stale values reach RefreshRecord, even when the key is empty.
    params.clear();
    // The key is not trimmed here; btnSearchClick trims it before calling BuildSearch.
    if (key.isEmpty()) return {};
    // A column, possibly qualified by a table alias; never text from the user.
    static const QRegularExpression column(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    const QString field = fieldName.trimmed();
    // Accepts "Code" or "a.Code"; "a.b.Code", spaces or quotes fail the match and throw.
    if (!column.match(field).hasMatch())
        throw std::invalid_argument(("无效的查询字段：" + field).toStdString());
    // The key is literal text: '%', '_' and '\\' match themselves, and a key longer than any
    // column can hold finds nothing.
    if (!cl::db::searchable(key)) return QStringLiteral(" WHERE 1=0");
    // Letters match in either case.
    if (exact) {
        params.insert(QStringLiteral("p1"), key);
        return QStringLiteral(" WHERE ") + cl::db::caselessEquals(field, QStringLiteral("p1"));
    }
    params.insert(QStringLiteral("p1"), cl::db::containsPattern(key));
    return QStringLiteral(" WHERE ") + cl::db::caselessLike(field, QStringLiteral("p1"));
}

void TfrmBaseBaseInfoLeftManager::BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) {
    QVariantMap params;
    const QString where = searchCondition(AFieldName, AKey, AExact, params);
    RefreshRecord(where, params);
}
