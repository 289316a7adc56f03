/*
 * Builds and runs the modal login window: a fixed name list, a masked password box, a recovery
 * link and Login/Exit buttons. The name list starts with only the last login name from the
 * settings; the event filter reloads it from the operator store whenever the list is clicked or a
 * key is pressed on it. btnLoginClick checks the name and password through OperatorStore::login.
 * On success it stores the name, code and password in the data module, saves the name to both the
 * ini file and the settings, shows any backup notice and accepts. runLogin returns CanLogin, which
 * showEvent resets each time the window is shown.
 */
#include "app/shell/Unit_Login.h"
#include "ui/ModalRunner.h"

#include "app/shell/Unit_GetPassWord.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "data/sets/Backup.h"
#include "data/stores/Operators.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLogin::TfrmLogin(cl::Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* lbTitle = new QLabel(QStringLiteral("澄岚库存管理软件"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont titleFont = lbTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    lbTitle->setFont(titleFont);
    lbTitle->setAlignment(Qt::AlignCenter);
    lbTitle->setStyleSheet(QStringLiteral("color:#FFFFFF; background:#3B7DD8; padding:14px;"));

    auto* lbName = new QLabel(QStringLiteral("操作员"), this);
    auto* lbPwd = new QLabel(QStringLiteral("密    码"), this);
    cbbName = new QComboBox(this);
    cbbName->setObjectName(QStringLiteral("cbbName"));
    // Not editable, so the name can only come from the list or from the last-login name added at
    // the end of the constructor.
    cbbName->setEditable(false);
    cbbName->setMinimumWidth(200);
    lbName->setBuddy(cbbName);
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setMaxLength(cl::MaxPasswordLength);
    lbPwd->setBuddy(edtPassWord);

    lbGetPassWord = new QLabel(QStringLiteral("<a href=\"#\">找回密码</a>"), this);
    lbGetPassWord->setObjectName(QStringLiteral("lbGetPassWord"));
    lbGetPassWord->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lbTip = new QLabel(QStringLiteral("初次使用密码为空，请直接点击登陆！"), this);
    lbTip->setObjectName(QStringLiteral("lbTip"));
    lbTip->setStyleSheet(QStringLiteral("color:#808080;"));

    btnLogin = new QPushButton(QStringLiteral("登 陆(&L)"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnExit = new QPushButton(QStringLiteral("退 出(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Neither button presses itself on Enter. Enter in the password box reaches Login only through
    // the returnPressed connection below.
    for (QPushButton* b : {btnLogin, btnExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(lbName, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(cbbName, 0, 1);
    grid->addWidget(lbPwd, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(edtPassWord, 1, 1);
    grid->addWidget(lbGetPassWord, 1, 2);
    grid->addWidget(lbTip, 2, 1, 1, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnExit);
    buttons->addStretch();

    auto* body = new QVBoxLayout;
    body->setContentsMargins(30, 18, 30, 18);
    body->addLayout(grid);
    body->addSpacing(10);
    body->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(lbTitle);
    root->addLayout(body);
    setFixedSize(420, 250);

    // The filter lets the name list be loaded when the user opens it, so the constructor runs no
    // operator query.
    cbbName->installEventFilter(this);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the password box clicks Login and goes through the same checks as a mouse click.
    connect(edtPassWord, &QLineEdit::returnPressed, btnLogin, &QPushButton::click);
    connect(lbGetPassWord, &QLabel::linkActivated, this, [this] { getPassWordClick(); });

    // The name of the last login is proposed, whatever the settings say about logins.
    cbbName->addItem(m_dm.settings().lastLoginUser.trimmed());
    // The password box gets the focus because a name is usually already proposed.
    edtPassWord->setFocus();
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reset each time the window is shown, so a window shown again never reports an earlier login.
    m_canLogin = false;
    edtPassWord->setFocus();
}

void TfrmLogin::loadNames() {
    // The shown name is read before clearing and searched in the new list. If it is missing,
    // indexOf gives -1 and the list shows nothing; for example, a last-login name no longer
    // returned by loginNames vanishes. On a database error the old items stay as they were.
    const QString shown = cbbName->currentText();
    QStringList names;
    try {
        names = cl::OperatorStore(m_dm.conn()).loginNames();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    cbbName->clear();
    cbbName->addItems(names);
    cbbName->setCurrentIndex(names.indexOf(shown));
}

void TfrmLogin::openNameList() {
    loadNames();
    // The popup opens only while the list is on screen.
    if (cbbName->isVisible()) cbbName->showPopup();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbbName) {
        if (event->type() == QEvent::MouseButtonPress) {
            loadNames(); // the list then opens as usual
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Tab, Backtab, Escape, Return and Enter pass through, so focus moves and the dialog
            // keys still work. Any other key opens the list, and returning true drops the key.
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape &&
                key != Qt::Key_Return && key != Qt::Key_Enter) {
                openNameList(); // typing is not a way to pick a name
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::btnLoginClick() {
    // An empty name occurs when loadNames left the list with no current item.
    const QString name = cbbName->currentText().trimmed();
    if (name.isEmpty()) {
        cl::ShowInfoMsg(QStringLiteral("操作员名称不能为空。"), QStringLiteral("友情提示"));
        openNameList();
        return;
    }
    // The password is trimmed, so spaces at either end never count. TfrmModPWD compares its
    // trimmed old password with the value stored here.
    const QString password = edtPassWord->text().trimmed();
    cl::OperatorStore::LoginResult result;
    try {
        // The progress scope ends with the try block, so the progress display is gone before any
        // message appears.
        cl::ProgressScope progress(QStringLiteral("正在登入系统..."));
        result = cl::OperatorStore(m_dm.conn()).login(name, password);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // A rejected login keeps the name and selects the password for retyping.
    if (!result.ok) {
        cl::ShowInfoMsg(QStringLiteral("操作员或密码不正确。"), QStringLiteral("友情提示"));
        edtPassWord->selectAll();
        edtPassWord->setFocus();
        return;
    }
    m_dm.userName = name;
    m_dm.userCode = result.code;
    // userPwd holds the password as typed at login. TfrmModPWD checks the old password against
    // this value.
    m_dm.userPwd = password;
    // The ini entry serves the next start, and the settings copy serves this run.
    m_dm.ini().writeString(cl::sysset::SectionSys, cl::sysset::LastLoginUser, name);
    m_dm.settings().lastLoginUser = name;
    // The admin of a server's account set hears of a failed nightly backup on the server.
    const QString notice = cl::backup::dailyBackupNotice(m_dm);
    if (!notice.isEmpty()) cl::ShowWarnMsg(notice);
    // Set before accept, so CanLogin is already true when runModal returns.
    m_canLogin = true;
    accept();
}

void TfrmLogin::getPassWordClick() {
    TfrmGetPassWord frm(m_dm.conn(), this);
    cl::runModal(frm);
}

bool runLogin(cl::Tdm& dm, QWidget* parent) {
    TfrmLogin frm(dm, parent);
    // The modal result is ignored. Only btnLoginClick sets the flag, so closing through Exit,
    // Escape or the title bar gives false.
    cl::runModal(frm);
    return frm.CanLogin();
}
