#include "app/shell/Unit_NetConfig.h"

#include "core/Defaults.h"
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* lineEdit(const char* name, QWidget* parent, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

} // namespace

TfrmNetConfig::TfrmNetConfig(const cl::ProgramDir& dir, QWidget* parent) : QDialog(parent), m_dir(dir) {
    setObjectName(QStringLiteral("frmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Upper part, always visible: the kind of server, its address and the buttons.
    auto* server = new QFrame(this);
    server->setObjectName(QStringLiteral("pnlServer"));
    server->setFrameShape(QFrame::StyledPanel);
    server->setGeometry(12, 12, kWidth - 24, 206);

    btnLan = new QRadioButton(QStringLiteral("局域网服务器"), server);
    btnLan->setObjectName(QStringLiteral("btnLan"));
    btnLan->setChecked(true);
    btnLan->setGeometry(20, 24, 200, 24);

    auto* lbIP = new QLabel(QStringLiteral("请输入服务器端电脑的IP地址或计算机名称"), server);
    lbIP->setGeometry(20, 84, server->width() - 40, 22);
    edtIP = lineEdit("edtIP", server, QRect(20, 112, server->width() - 40, 28));
    lbIP->setBuddy(edtIP);

    btnMore = new QPushButton(QStringLiteral("更多(&M)..."), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setGeometry(12, 234, 95, 32);
    btnSave = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(kWidth - 12 - 2 * 90 - 10, 234, 90, 32);
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(kWidth - 12 - 90, 234, 90, 32);

    // Lower part, shown by "更多(&M)...": port, user and password of the database server.
    m_more = new QFrame(this);
    m_more->setObjectName(QStringLiteral("pnlMore"));
    m_more->setFrameShape(QFrame::StyledPanel);
    m_more->setGeometry(12, kCompactHeight, kWidth - 24, kFullHeight - kCompactHeight - 12);
    const int labelW = 110, editX = 20 + labelW + 8, editW = m_more->width() - editX - 20;
    fieldLabel(QStringLiteral("服务器端口号："), m_more, QRect(20, 18, labelW, 28));
    edtPort = lineEdit("edtPort", m_more, QRect(editX, 18, editW, 28));
    edtPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPort));
    edtPort->setMaxLength(5);
    fieldLabel(QStringLiteral("数据库用户名："), m_more, QRect(20, 60, labelW, 28));
    edtName = lineEdit("edtName", m_more, QRect(editX, 60, editW, 28));
    fieldLabel(QStringLiteral("SA用户密码："), m_more, QRect(20, 102, labelW, 28));
    edtPwd = lineEdit("edtPwd", m_more, QRect(editX, 102, editW, 28));
    edtPwd->setEchoMode(QLineEdit::Password);

    setTabOrder(btnLan, edtIP);
    setTabOrder(edtIP, edtPort);
    setTabOrder(edtPort, edtName);
    setTabOrder(edtName, edtPwd);
    setTabOrder(edtPwd, btnMore);
    setTabOrder(btnMore, btnSave);
    setTabOrder(btnSave, btnCancel);

    connect(btnMore, &QPushButton::clicked, this, &TfrmNetConfig::btnMoreClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmNetConfig::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setExpanded(false);
    loadSettings();
    edtIP->setFocus();
}

void TfrmNetConfig::loadSettings() {
    using namespace cl::sysset;
    const cl::IniFile ini(m_dir.iniFile());
    edtPort->setText(ini.readString(SectionServer, ServerPort, ServerPortProposed));
    edtName->setText(ini.readString(SectionServer, LoginNetName, LoginNetNameProposed));
    if (ini.contains(SectionServer, PWD))
        edtPwd->setText(cl::base64DecodeText(ini.readString(SectionServer, PWD)));
    else
        edtPwd->setText(cl::defaults::DatabasePassword);
    edtIP->setText(ini.readString(SectionServer, ServerIP, QStringLiteral("127.0.0.1")));
}

void TfrmNetConfig::btnMoreClick() {
    setExpanded(!m_expanded);
}

void TfrmNetConfig::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_more->setVisible(expanded);
    setFixedSize(kWidth, expanded ? kFullHeight : kCompactHeight);
}

void TfrmNetConfig::focusField(QLineEdit* edit) {
    // A field of the lower part cannot take the focus while the window is compact.
    if (edit->parentWidget() == m_more && !m_expanded) setExpanded(true);
    edit->setFocus();
}

void TfrmNetConfig::btnSaveClick() {
    if (!btnLan->isChecked()) {
        accept();
        return;
    }
    const QString ip = edtIP->text().trimmed();
    const QString port = edtPort->text().trimmed();
    const QString user = edtName->text().trimmed();
    if (ip.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("服务器名或IP地址不能为空。"));
        focusField(edtIP);
        return;
    }
    if (port.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请输入服务器端口号。"));
        focusField(edtPort);
        return;
    }
    if (user.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("数据库用户名不能为空。默认为：SYSDBA"));
        focusField(edtName);
        return;
    }
    using namespace cl::sysset;
    cl::IniFile ini(m_dir.iniFile());
    // One rewrite of the file for the four keys, so a failure never leaves half a configuration.
    ini.beginUpdate();
    ini.writeString(SectionServer, ServerIP, ip);
    ini.writeString(SectionServer, ServerPort, port);
    ini.writeString(SectionServer, LoginNetName, user);
    ini.writeString(SectionServer, PWD, cl::base64EncodeText(edtPwd->text().trimmed()));
    if (!ini.endUpdate()) {
        cl::ShowErrorMsg(ini.errorString());
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"), QStringLiteral("友情提示"));
    accept();
}
