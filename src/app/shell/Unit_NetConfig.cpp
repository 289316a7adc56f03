/*
 * Builds the server-configuration dialog. Its fixed-size window has an upper panel that is always
 * visible and a lower panel of database and service fields, which setExpanded shows or hides by
 * switching the height between kCompactHeight and kFullHeight. The constructor places every widget
 * by absolute geometry, wires the buttons, starts compact and then calls loadSettings, which fills
 * the fields from the ini file and selects the stored mode. modeChanged enables the address, the
 * lower panel and the test button only for the LAN mode. Saving dispatches on the checked radio:
 * LAN validates, tests and writes all settings, while local and cloud write only the mode.
 */
#include "app/shell/Unit_NetConfig.h"

#include "app/shell/Unit_YunConfig.h"
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/sets/LanSetup.h"
#include "ui/ModalRunner.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// Confirmation shown by saveLan and saveLocal once the file has been written; saveCloud shows
// nothing of its own.
const QString kSaved = QStringLiteral("服务器配置信息保存成功，请重新启动本软件。");

// Right-aligned caption placed to the left of an edit in the lower panel; like every helper here
// it parents the widget, so Qt deletes it with the dialog.
QLabel* fieldLabel(const QString& text, QWidget* parent, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A grey line under a field that says what belongs in it.
QLabel* hintLabel(const QString& text, QWidget* parent, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #666666;"));
    return label;
}

// The object name lets each edit be found by name; the geometry is absolute because the dialog
// uses no layouts.
QLineEdit* lineEdit(const char* name, QWidget* parent, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

QRadioButton* modeButton(const QString& text, const char* name, QWidget* parent, const QRect& geometry) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    return b;
}

// Limits a port field to at most five decimal digits. The pattern also accepts the empty string,
// so an empty port still reaches checkLanFields or the default in typed.
void digitsOnly(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaxLength(5);
}

} // namespace

TfrmNetConfig::TfrmNetConfig(const cl::ProgramDir& dir, QWidget* parent) : QDialog(parent), m_dir(dir) {
    setObjectName(QStringLiteral("frmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    // Removes the title-bar help button that QDialog otherwise adds.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Upper part, always visible: the connection mode, the server's address and the buttons.
    auto* server = new QFrame(this);
    server->setObjectName(QStringLiteral("pnlServer"));
    server->setFrameShape(QFrame::StyledPanel);
    // The panel spans the window minus a 12-pixel margin on each side, and w leaves 20 pixels of
    // padding inside it: 440 - 24 = 416 wide, so w = 376.
    server->setGeometry(12, 12, kWidth - 24, 206);
    const int w = server->width() - 40;

    btnLocal = modeButton(QStringLiteral("单机版"), "btnLocal", server, QRect(20, 14, 80, 24));
    btnLan = modeButton(QStringLiteral("局域网服务器"), "btnLan", server, QRect(110, 14, 130, 24));
    btnYun = modeButton(QStringLiteral("云版"), "btnYun", server, QRect(250, 14, 80, 24));
    // The group is exclusive, so checking one radio unchecks the others, and every switch emits
    // toggled on two buttons.
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* b : {btnLocal, btnLan, btnYun})
        modes->addButton(b);
    // Checked before the toggled connections exist, so modeChanged does not run here; loadSettings
    // later selects the stored mode and calls it.
    btnLan->setChecked(true);
    lbModeHint = hintLabel(QString(), server, QRect(20, 40, w, 40));
    lbModeHint->setObjectName(QStringLiteral("lbModeHint"));

    auto* lbIP = new QLabel(QStringLiteral("请输入服务器端电脑的IP地址或计算机名称"), server);
    lbIP->setGeometry(20, 84, w, 22);
    edtIP = lineEdit("edtIP", server, QRect(20, 112, w, 28));
    lbIP->setBuddy(edtIP);
    hintLabel(QStringLiteral("装有 Firebird 数据库服务和澄岚服务（chenglan-server）的那台电脑，例如 192.168.1.10。"
                             "数据库用户和端口请点“更多”。"),
              server, QRect(20, 146, w, 50));

    btnMore = new QPushButton(QStringLiteral("更多(&M)..."), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setGeometry(12, 234, 95, 32);
    btnTest = new QPushButton(QStringLiteral("测试连接(&T)"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setGeometry(115, 234, 100, 32);
    btnSave = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Save sits to the left of Cancel. Both are 90 wide with a 10-pixel gap and are aligned to the
    // right margin: Save x = 440 - 12 - 180 - 10 = 238, Cancel x = 440 - 12 - 90 = 338.
    btnSave->setGeometry(kWidth - 12 - 2 * 90 - 10, 234, 90, 32);
    // Enter in any field presses Save.
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(kWidth - 12 - 90, 234, 90, 32);

    // Lower part, shown by "更多(&M)...": the database server's port and login, and the service.
    m_more = new QFrame(this);
    m_more->setObjectName(QStringLiteral("pnlMore"));
    m_more->setFrameShape(QFrame::StyledPanel);
    // The lower panel starts exactly at the compact height, so expanding only has to grow the
    // window: 620 - 285 - 12 = 323 pixels tall.
    m_more->setGeometry(12, kCompactHeight, kWidth - 24, kFullHeight - kCompactHeight - 12);
    // editX = 20 + 110 + 8 = 138, so every edit starts 8 pixels to the right of the label column.
    const int labelW = 110, editX = 20 + labelW + 8, editW = m_more->width() - editX - 20;
    const int hintW = m_more->width() - 40;
    struct Row {
        const char* name;
        QString label, hint;
    };
    const Row rows[] = {
        {"edtPort", QStringLiteral("服务器端口号："),
         QStringLiteral("服务器上 Firebird 数据库服务的端口，默认 9291。")},
        {"edtName", QStringLiteral("数据库用户名："),
         QStringLiteral("服务器上为本软件建立的数据库用户，默认 CHENGLAN；不要用 SYSDBA。")},
        {"edtPwd", QStringLiteral("SA用户密码："), QStringLiteral("上面这个数据库用户的密码。")},
        {"edtServicePort", QStringLiteral("服务端口号："),
         QStringLiteral("澄岚服务（chenglan-server）的端口，默认 9290。")},
        {"edtServiceKey", QStringLiteral("服务密钥："),
         QStringLiteral("澄岚服务的共享密钥（备份用），没有则留空。")},
    };
    // Parallel to rows: entry i receives the edit built for rows[i], so both arrays must keep the
    // same order and their length of five, which the loop bound repeats.
    QLineEdit** edits[] = {&edtPort, &edtName, &edtPwd, &edtServicePort, &edtServiceKey};
    for (int i = 0; i < 5; ++i) {
        // Each row takes 62 pixels, with the 28-pixel edit at y and its hint at y + 30. For
        // example, the fifth row sits at y = 258 and its hint ends at 318, inside the panel's 323.
        const int y = 10 + i * 62;
        fieldLabel(rows[i].label, m_more, QRect(20, y, labelW, 28));
        *edits[i] = lineEdit(rows[i].name, m_more, QRect(editX, y, editW, 28));
        hintLabel(rows[i].hint, m_more, QRect(20, y + 30, hintW, 30));
    }
    digitsOnly(edtPort);
    digitsOnly(edtServicePort);
    edtPwd->setEchoMode(QLineEdit::Password);
    edtServiceKey->setEchoMode(QLineEdit::Password);

    // The lower fields stay in this chain while hidden or disabled; Qt skips widgets that cannot
    // take the focus, so tabbing goes straight from the address to the buttons then.
    setTabOrder(btnLan, edtIP);
    setTabOrder(edtIP, edtPort);
    setTabOrder(edtPort, edtName);
    setTabOrder(edtName, edtPwd);
    setTabOrder(edtPwd, edtServicePort);
    setTabOrder(edtServicePort, edtServiceKey);
    setTabOrder(edtServiceKey, btnMore);
    setTabOrder(btnMore, btnTest);
    setTabOrder(btnTest, btnSave);
    setTabOrder(btnSave, btnCancel);

    connect(btnMore, &QPushButton::clicked, this, &TfrmNetConfig::btnMoreClick);
    connect(btnTest, &QPushButton::clicked, this, &TfrmNetConfig::btnTestClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmNetConfig::btnSaveClick);
    // Cancel closes the dialog without writing anything.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // modeChanged reads only the current check states, so its second run on the same switch gives
    // the same result.
    for (QRadioButton* b : {btnLocal, btnLan, btnYun})
        connect(b, &QRadioButton::toggled, this, &TfrmNetConfig::modeChanged);

    // Sets the compact fixed size and hides the lower panel before any field is filled.
    setExpanded(false);
    loadSettings();
    edtIP->setFocus();
}

void TfrmNetConfig::loadSettings() {
    const cl::IniFile ini(m_dir.iniFile());
    const cl::lan::ServerSettings s = cl::lan::readServerSettings(ini);
    edtPort->setText(s.firebirdPort);
    edtName->setText(s.user);
    edtPwd->setText(s.password);
    edtServicePort->setText(s.servicePort);
    // The stored key is never put into the field; only the placeholder reflects serviceKeyStored,
    // and typed then passes an empty key unless the user types one.
    edtServiceKey->clear();
    edtServiceKey->setPlaceholderText(s.serviceKeyStored ? QStringLiteral("已设置（留空则保持不变）") : QString());
    edtIP->setText(s.address);
    // The stored mode is the one selected; the window offers LAN when the file names none.
    const int dbType = ini.readInt(cl::sysset::SectionSys, cl::sysset::DBType, cl::sysset::DbTypeLan);
    (dbType == cl::sysset::DbTypeLocal ? btnLocal : dbType == cl::sysset::DbTypeCloud ? btnYun : btnLan)
        ->setChecked(true);
    // Called directly because setChecked on a button that is already checked emits no toggled.
    // This happens when the file names LAN, which the constructor had already checked.
    modeChanged();
}

void TfrmNetConfig::modeChanged() {
    // Only LAN uses the address, the lower panel and the test. Disabling m_more disables all of
    // its edits at once.
    const bool lan = btnLan->isChecked();
    edtIP->setEnabled(lan);
    m_more->setEnabled(lan);
    btnTest->setEnabled(lan);
    if (btnLocal->isChecked())
        lbModeHint->setText(QStringLiteral("单机版：账套保存在本机程序目录的 data 文件夹中，只供这台电脑使用。"));
    else if (lan)
        lbModeHint->setText(QStringLiteral("网络版：账套保存在局域网内的服务器上，各台电脑同时使用同一套数据。"));
    else
        lbModeHint->setText(QStringLiteral("云版：账套保存在云端服务器上，保存时输入云端身份验证密匙。"));
}

void TfrmNetConfig::btnMoreClick() {
    setExpanded(!m_expanded);
}

void TfrmNetConfig::setExpanded(bool expanded) {
    // The size is fixed both ways, so the user cannot resize the window; collapsing only hides the
    // fields and keeps their contents.
    m_expanded = expanded;
    m_more->setVisible(expanded);
    setFixedSize(kWidth, expanded ? kFullHeight : kCompactHeight);
}

void TfrmNetConfig::focusField(QLineEdit* edit) {
    // A field of the lower part cannot take the focus while the window is compact.
    if (edit->parentWidget() == m_more && !m_expanded) setExpanded(true);
    edit->setFocus();
}

namespace {

// Collects every field, trimmed, into the settings used for testing and saving. An empty service
// port becomes DefaultServicePort, while an empty database port is left as it is because
// checkLanFields rejects it first.
cl::lan::ServerSettings typed(const TfrmNetConfig& frm) {
    cl::lan::ServerSettings s;
    s.address = frm.edtIP->text().trimmed();
    s.firebirdPort = frm.edtPort->text().trimmed();
    s.user = frm.edtName->text().trimmed();
    s.password = frm.edtPwd->text().trimmed();
    s.servicePort = frm.edtServicePort->text().trimmed();
    if (s.servicePort.isEmpty()) s.servicePort = QString::number(cl::sysset::DefaultServicePort);
    s.serviceKey = frm.edtServiceKey->text().trimmed();
    return s;
}

} // namespace

void TfrmNetConfig::btnTestClick() {
    if (!checkLanFields()) return;
    int sets = 0;
    QString failure;
    {
        cl::ProgressScope progress(QStringLiteral("正在连接到账套列表..."));
        // sets receives the number of account sets the server reports; an empty failure string
        // means success.
        failure = cl::lan::testConnection(typed(*this), &sets);
    }
    if (failure.isEmpty())
        cl::ShowInfoMsg(QStringLiteral("连接成功，服务器上有 %1 个账套。").arg(sets));
    else
        cl::ShowWarnMsg(failure);
}

bool TfrmNetConfig::checkLanFields() {
    if (edtIP->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("服务器名或IP地址不能为空。"));
        focusField(edtIP);
        return false;
    }
    // Through focusField, a gap in the port or user field expands a compact window so the field
    // can take the focus. The service port is not checked because typed supplies its default.
    if (edtPort->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请输入服务器端口号。"));
        focusField(edtPort);
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("数据库用户名不能为空。默认为：SYSDBA"));
        focusField(edtName);
        return false;
    }
    return true;
}

void TfrmNetConfig::btnSaveClick() {
    // The checked radio decides which of the three save paths runs; the LAN path is the fallback
    // when neither of the other two is checked.
    if (btnLocal->isChecked())
        saveLocal();
    else if (btnYun->isChecked())
        saveCloud();
    else
        saveLan();
}

void TfrmNetConfig::saveLan() {
    if (!checkLanFields()) return;
    const cl::lan::ServerSettings s = typed(*this);
    QString failure;
    {
        cl::ProgressScope progress(QStringLiteral("正在连接到账套列表..."));
        // Unlike the test button, this call does not ask for the account-set count.
        failure = cl::lan::testConnection(s);
    }
    // A server that is off at setup time need not stop the settings from being kept.
    if (!failure.isEmpty() && !cl::AskYesNo(failure + QStringLiteral("\n\n仍然保存这些设置吗？"))) return;
    cl::IniFile ini(m_dir.iniFile());
    // If the write fails, the window stays open with the typed values, and errorString says why.
    if (!cl::lan::saveLan(ini, s)) {
        cl::ShowErrorMsg(ini.errorString());
        return;
    }
    cl::ShowInfoMsg(kSaved, QStringLiteral("友情提示"));
    // Closes the dialog with Accepted only after a successful write.
    accept();
}

void TfrmNetConfig::saveLocal() {
    cl::IniFile ini(m_dir.iniFile());
    if (!cl::lan::saveMode(ini, cl::sysset::DbTypeLocal)) {
        cl::ShowErrorMsg(ini.errorString());
        return;
    }
    cl::ShowInfoMsg(kSaved, QStringLiteral("友情提示"));
    accept();
}

void TfrmNetConfig::saveCloud() {
    // The key has its own window, which says that it was saved; the mode follows the key.
    TfrmYunConfig key(m_dir, this);
    // Cancelling the key window leaves the stored mode unchanged and keeps this window open.
    if (cl::runModal(key) != QDialog::Accepted) return;
    cl::IniFile ini(m_dir.iniFile());
    if (!cl::lan::saveMode(ini, cl::sysset::DbTypeCloud)) {
        cl::ShowErrorMsg(ini.errorString());
        return;
    }
    // No kSaved message follows here.
    accept();
}
