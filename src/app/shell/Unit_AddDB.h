#pragma once
// "新建账套": name and description of a new account set. The rules (name checks, copy of the
// template, catalogue row) belong to the catalogue; this window gathers the input and shows
// what the catalogue decided.
#include "data/sets/AccountSets.h"
#include "data/ProgramDir.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmAddDB : public QDialog {
    Q_OBJECT
public:
    TfrmAddDB(cl::AccountSetCatalogue& catalogue, const cl::ProgramDir& dir, QWidget* parent = nullptr);

    // "确定(&Y)": creates the account set. A refused name keeps the window open with the name
    // selected; success and failure both close it (accepted on success).
    void btnOKClick();

    QLineEdit* edtName = nullptr;
    QPlainTextEdit* edtNote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    cl::AccountSetCatalogue& m_catalogue;
    cl::ProgramDir m_dir;
};
