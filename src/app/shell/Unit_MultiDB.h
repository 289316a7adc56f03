#pragma once
// "账套文件管理": the account-set window of start-up. It connects to the catalogue of the
// connection mode, lists the account sets, lets the user create, delete and re-protect them
// (local mode) and choose the one to work in.
//
//     TfrmSelectDB frm(dir, dbType);
//     if (!frm.initialize()) { showConfigWindow(frm.configWindow(), dir); end the program }
//     cl::runModal(frm);
//     if (!frm.canLogin()) end the program;
//     tdm.connect(dbType, frm.accountSetName(), frm.serverFolder());
#include "app/shell/Startup.h"
#include "data/sets/AccountSets.h"
#include "data/ProgramDir.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QPushButton;
class QTableWidget;

class TfrmSelectDB : public QDialog {
    Q_OBJECT
public:
    // Grid columns; ID and DBPWD are hidden.
    enum Column { ColId, ColPwd, ColName, ColDate, ColNote, ColumnCount };

    TfrmSelectDB(const cl::ProgramDir& dir, int dbType, QWidget* parent = nullptr);
    ~TfrmSelectDB() override;

    // Connects to the catalogue of the mode and loads the list. False when the program must
    // end (the message has been shown); configWindow() then tells which configuration window
    // comes first.
    bool initialize();
    cl::startup::ConfigWindow configWindow() const { return m_configWindow; }

    // (Re)loads the account-set list; a failure is shown and the window stays open.
    void LoadMultiDB();

    // The buttons.
    void btnAddClick();    // "建立新的账套"
    void btnDelClick();    // "删除选中账套"
    void btnModPwdClick(); // "修改账套密码"
    void btnServerClick(); // "服务器设置": the connection mode and the server (TfrmNetConfig)
    void btnLoginClick();  // "登陆当前账套", also a double-click on the grid

    // After the window has closed: whether the user entered an account set, which one, and the
    // server data folder (empty in local mode), both trimmed.
    bool canLogin() const { return m_canLogin; }
    bool CanLogin() const { return m_canLogin; }
    QString accountSetName() const { return m_accountSetName; }
    QString serverFolder() const { return m_serverFolder; }

    int dbType() const { return m_dbType; }
    const QVector<cl::AccountSetRow>& rows() const { return m_rows; }
    cl::AccountSetCatalogue& catalogue() { return m_catalogue; }

    // Port of the directory service on the server host (the ServicePort setting, else 9290).
    void setDirServicePort(quint16 port) { m_dirServicePort = port; }

    QTableWidget* grid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnModPwd = nullptr;
    QPushButton* btnServer = nullptr;
    QPushButton* btnLogin = nullptr;

    void done(int result) override;

private:
    bool openLocal();
    bool openLan();
    bool openCloud();
    const cl::AccountSetRow* currentRow() const;
    void selectRow(int row);

    cl::ProgramDir m_dir;
    int m_dbType;
    cl::AccountSetCatalogue m_catalogue;
    QVector<cl::AccountSetRow> m_rows;
    QString m_cloudKey; // the stored key text, selects the customer's rows in cloud mode
    QString m_serverFolder;
    QString m_accountSetName;
    bool m_canLogin = false;
    cl::startup::ConfigWindow m_configWindow = cl::startup::ConfigWindow::None;
    quint16 m_dirServicePort;
};
