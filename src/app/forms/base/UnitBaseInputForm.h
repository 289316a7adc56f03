#pragma once
// The edit dialog shell: a fixed-size dialog with a close button only in its title bar, the code
// field edtCode (label lbCode "编码") and, under a bevel line, btnAdd "新增(&A)", btnSave
// "保存(&S)" and btnClose "关闭(&C)" (closes the dialog).
//
// Derived dialogs lay out their fields with addFieldRow (label, editor, optional extra widget
// beside it) below the code row, and may put widgets above it into topLayout().
//
// Also here: TButtonedEdit, an edit with a picker button inside it at the right.
#include "app/forms/base/UnitBaseForm.h"

#include <QLineEdit>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// An edit with a picker button; rightButtonClick() fires on the button (and on F4 / Alt+Down).
// The next-record reset of the edit dialogs leaves such edits as they are.
class TButtonedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TButtonedEdit(QWidget* parent = nullptr);
    QAction* rightButton() const { return m_button; }

Q_SIGNALS:
    void rightButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* m_button;
};

class TfrmBaseInput : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseInput(QWidget* parent = nullptr);

    QLabel* lbCode = nullptr;
    QLineEdit* edtCode = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    // Puts the tab order (and so the order Enter moves the focus in) into the order of the
    // layout: the widgets above the fields, the field rows left to right, then the buttons.
    // Done on the first show.
    void fixTabOrder();

protected:
    void showEvent(QShowEvent* event) override;
    // Adds a row "label: editor [extra]" to the field grid; returns the label.
    QLabel* addFieldRow(const QString& caption, QWidget* editor, QWidget* extra = nullptr);
    QVBoxLayout* topLayout() const { return m_top; }
    QGridLayout* fieldLayout() const { return m_fields; }

private:
    QVBoxLayout* m_top = nullptr;
    QGridLayout* m_fields = nullptr;
    int m_nextRow = 0;
    bool m_tabOrderFixed = false;
};
