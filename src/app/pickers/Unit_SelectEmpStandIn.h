#pragma once
// "员工选择": a plain list of the employees in service to pick one from. It stands in for the
// full employee picker of the bill windows until that one exists.
#include <QDialog>

class QPushButton;
class QTableWidget;

class TfrmSelectEmpStandIn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectEmpStandIn(QWidget* parent = nullptr);
    // Shows the list modally; true with the chosen employee's code and name (trimmed).
    static bool pick(QWidget* parent, QString& code, QString& name);

    void loadEmployees();
    // "确定" (also a double-click): takes the current row.
    void btnOKClick();
    bool isSelect() const { return m_selected; }
    QString empCode() const { return m_code; }
    QString empName() const { return m_name; }

    QTableWidget* grdEmp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    bool m_selected = false;
    QString m_code, m_name;
};
