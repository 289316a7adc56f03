/*
 * The start-up account-set window. The constructor reads the directory-service port from the ini
 * file and builds a grid with hidden ID and password columns plus five buttons. initialize
 * dispatches on the connection type to openLocal, openLan or openCloud, which connect m_catalogue.
 * The remote variants hide the buttons that change sets and, on failure, record which
 * configuration window comes next. Only after a successful open is the list loaded. LoadMultiDB
 * fills m_rows and the grid with the same row order, and currentRow maps the grid cursor back into
 * m_rows. btnLoginClick records the chosen set and server folder for the caller and accepts; done
 * closes the catalogue connection however the window ends.
 */
#include "app/shell/Unit_MultiDB.h"
#include "ui/ModalRunner.h"

#include "app/shell/Unit_AddDB.h"
#include "app/shell/Unit_NetConfig.h"
#include "core/Defaults.h"
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/sets/BackupCandidate.h"
#include "data/sets/DirServiceClient.h"
#include "data/driver/EngineErrors.h"
#include "data/sets/LanSetup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kPwdTitle = QStringLiteral("账套密码");

// Input box with a masked answer; a cancelled box answers with the empty text.
QString askPassword(const QString& prompt) {
    QString value;
    // A cancelled box returns an empty string. Callers pass it on as the password, so the
    // catalogue cannot tell a cancel from an empty entry.
    if (!cl::prompter().input(kPwdTitle, prompt, value, true)) return {};
    return value;
}

QString errorText(const std::exception& e) {
    // A DbError gives its own message; any other exception gives what() decoded as UTF-8.
    if (auto* db = dynamic_cast<const cl::db::DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

// A failure on the way to a server's catalogue: the service's answer for the data folder, or the
// database server itself. Either way the text leads with what to check.
QString remoteFailure(const std::exception& e, bool folderKnown) {
    // A non-empty folder means the directory service already answered, so the failure came from
    // the database server; otherwise the service failed.
    const QString text = errorText(e);
    return folderKnown ? cl::db::adviseEngineError(text, cl::db::EngineSite::Server)
                       : cl::db::adviseServiceError(text);
}

} // namespace

TfrmSelectDB::TfrmSelectDB(const cl::ProgramDir& dir, int dbType, QWidget* parent)
    : QDialog(parent), m_dir(dir), m_dbType(dbType),
      m_dirServicePort(cl::loadServerSettings(cl::IniFile(dir.iniFile())).servicePort) {
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    grid = new QTableWidget(0, ColumnCount, this);
    grid->setObjectName(QStringLiteral("gridDB"));
    grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("DBPWD"),
                                     QStringLiteral("账套名称"), QStringLiteral("建立时间"),
                                     QStringLiteral("账套说明")});
    grid->setColumnHidden(ColId, true);
    grid->setColumnHidden(ColPwd, true);
    grid->setColumnWidth(ColName, 100);
    grid->setColumnWidth(ColDate, 110);
    grid->setColumnWidth(ColNote, 230);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setFixedWidth(18);
    // Read-only, single-row selection and no sorting. Without sorting, grid row r stays m_rows[r],
    // which currentRow and selectRow rely on.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->setSortingEnabled(false);

    btnAdd = new QPushButton(QStringLiteral("建立新的账套"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDel = new QPushButton(QStringLiteral("删除选中账套"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnModPwd = new QPushButton(QStringLiteral("修改账套密码"), this);
    btnModPwd->setObjectName(QStringLiteral("btnModPwd"));
    btnServer = new QPushButton(QStringLiteral("服务器设置"), this);
    btnServer->setObjectName(QStringLiteral("btnServer"));
    btnServer->setToolTip(QStringLiteral("选择单机版、网络版或云版，填写服务器地址和数据库用户"));
    btnLogin = new QPushButton(QStringLiteral("登陆当前账套"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    // Login is the default button, so Enter in the grid enters the selected set.
    btnLogin->setDefault(true);
    for (QPushButton* b : {btnAdd, btnDel, btnModPwd, btnServer, btnLogin})
        b->setMinimumSize(110, 30);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnModPwd);
    buttons->addWidget(btnServer);
    buttons->addStretch();
    buttons->addWidget(btnLogin);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);
    root->addWidget(grid);
    root->addLayout(buttons);
    resize(640 + 2 * 10, 340);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmSelectDB::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSelectDB::btnDelClick);
    connect(btnModPwd, &QPushButton::clicked, this, &TfrmSelectDB::btnModPwdClick);
    connect(btnServer, &QPushButton::clicked, this, &TfrmSelectDB::btnServerClick);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmSelectDB::btnLoginClick);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnLoginClick(); });
}

TfrmSelectDB::~TfrmSelectDB() {
    // Closed here too, for a window destroyed without going through done.
    m_catalogue.close();
}

void TfrmSelectDB::done(int result) {
    // The window's own catalogue connection ends with the window.
    m_catalogue.close();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------- opening

bool TfrmSelectDB::initialize() {
    // Reset on every call. openLocal never sets a window, so a local failure or an unknown type
    // leaves None and the caller shows no configuration window.
    m_configWindow = cl::startup::ConfigWindow::None;
    bool opened = false;
    switch (m_dbType) {
    case cl::sysset::DbTypeLocal:
        opened = openLocal();
        break;
    case cl::sysset::DbTypeLan:
        opened = openLan();
        break;
    case cl::sysset::DbTypeCloud:
        opened = openCloud();
        break;
    default:
        cl::ShowWarnMsg(QStringLiteral("没有该软件连接类型"));
        return false;
    }
    if (!opened) return false;
    LoadMultiDB();
    return true;
}

bool TfrmSelectDB::openLocal() {
    QString failure;
    try {
        cl::ProgressScope progress(QStringLiteral("正在连接到账套..."));
        // Files left by a restore killed in a previous run are removed before the catalogue opens.
        cl::backup::removeRestoreLeftovers(m_dir.dataDir()); // of a restore killed last time
        m_catalogue.openLocal(m_dir);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // failure stays null only when no exception was caught.
    if (failure.isNull()) return true;
    cl::ShowWarnMsg(QStringLiteral("连接到账套管理文件失败。") +
                    cl::db::adviseEngineError(failure, cl::db::EngineSite::Local));
    return false;
}

bool TfrmSelectDB::openLan() {
    // Remote modes hide the set-changing buttons; their handlers also return early outside local
    // mode.
    for (QPushButton* b : {btnAdd, btnDel, btnModPwd})
        b->hide();
    const cl::SysSettings s = cl::loadSysSettings(cl::IniFile(m_dir.iniFile()), m_dir.path());
    QString failure;
    // Cleared first, so if askDataFolder throws, remoteFailure sees an empty folder and blames the
    // service.
    m_serverFolder.clear();
    try {
        cl::ProgressScope progress(QStringLiteral("正在连接到账套列表..."));
        const QString host = s.serverIP.trimmed();
        m_serverFolder = cl::db::askDataFolder(host, m_dirServicePort);
        cl::db::ConnectParams p;
        p.protocol = QStringLiteral("TCPIP");
        p.server = host + QLatin1Char('/') + s.serverPort.trimmed();
        p.userName = s.loginNetName.trimmed();
        p.password = s.serverPassword.trimmed();
        m_catalogue.openRemote(p, m_serverFolder);
    } catch (const std::exception& e) {
        failure = remoteFailure(e, !m_serverFolder.isEmpty());
    }
    if (failure.isNull()) return true;
    cl::ShowWarnMsg(QStringLiteral("连接到远程服务器失败。") + failure);
    m_configWindow = cl::startup::ConfigWindow::NetConfig;
    return false;
}

bool TfrmSelectDB::openCloud() {
    for (QPushButton* b : {btnAdd, btnDel, btnModPwd})
        b->hide();
    // The raw key text is kept because LoadMultiDB passes it to list in cloud mode.
    m_cloudKey = cl::IniFile(m_dir.iniFile()).readString(cl::sysset::SectionServer, cl::sysset::UKEY);
    const cl::CloudKey key = cl::decodeCloudKey(m_cloudKey);
    QString failure;
    // An undecodable key fails without any connection attempt and shows the decoder's own error
    // text.
    if (!key.ok) {
        failure = key.error;
    } else {
        try {
            cl::ProgressScope progress(QStringLiteral("正在连接到账套列表..."));
            m_serverFolder = cl::db::askDataFolder(key.host, m_dirServicePort);
            cl::db::ConnectParams p;
            p.protocol = QStringLiteral("TCPIP");
            // In cloud mode the port and the user name are fixed here rather than read from the
            // settings.
            p.server = key.host.trimmed() + QStringLiteral("/9291");
            p.userName = QStringLiteral("SYSDBA");
            p.password = key.password.trimmed();
            m_catalogue.openRemote(p, m_serverFolder);
        } catch (const std::exception& e) {
            failure = remoteFailure(e, !m_serverFolder.isEmpty());
        }
    }
    if (failure.isNull()) return true;
    // The message is shown without the prefix used in LAN mode.
    cl::ShowWarnMsg(failure);
    m_configWindow = cl::startup::ConfigWindow::YunConfig;
    return false;
}

// ------------------------------------------------------------------------------------- list

void TfrmSelectDB::LoadMultiDB() {
    // The cursor row is kept before clearing and clamped after reloading. For example, -1 becomes
    // 0, and row 7 with 5 rows becomes 4.
    const int keep = grid->currentRow();
    m_rows.clear();
    // Emptied before reading. On failure both the grid and m_rows stay empty, so currentRow
    // returns null.
    grid->setRowCount(0);
    try {
        m_rows = m_catalogue.list(m_dbType == cl::sysset::DbTypeCloud ? m_cloudKey : QString());
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(QStringLiteral("读取账套管理文件失败。") + errorText(e));
        return;
    }
    grid->setRowCount(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        const cl::AccountSetRow& row = m_rows.at(r);
        // Text order follows the Column enum, which includes the hidden ID and password columns.
        const QString texts[ColumnCount] = {QString::number(row.id), row.password, row.name,
                                            row.date.toString(cl::startup::DateFormat), row.note};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Without ItemIsEditable no cell can be edited, on top of NoEditTriggers.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (c == ColNote) item->setToolTip(row.note);
            grid->setItem(r, c, item);
        }
    }
    if (!m_rows.isEmpty()) selectRow(qMin(qMax(keep, 0), int(m_rows.size()) - 1));
}

void TfrmSelectDB::selectRow(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    grid->setCurrentCell(row, ColName);
    grid->selectRow(row);
}

const cl::AccountSetRow* TfrmSelectDB::currentRow() const {
    // Valid only because grid rows and m_rows share indices; no row or an out-of-range row gives
    // null.
    const int r = grid->currentRow();
    if (r < 0 || r >= m_rows.size()) return nullptr;
    return &m_rows.at(r);
}

// ---------------------------------------------------------------------------------- buttons

void TfrmSelectDB::btnAddClick() {
    if (m_dbType != cl::sysset::DbTypeLocal) return;
    const int before = int(m_rows.size());
    {
        // The block destroys the add window before the reload.
        TfrmAddDB frm(m_catalogue, m_dir, this);
        cl::runModal(frm);
    }
    LoadMultiDB();
    // Put the cursor on the set just created (the last row), ready for Enter.
    if (m_rows.size() > before) {
        selectRow(int(m_rows.size()) - 1);
        grid->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmSelectDB::btnDelClick() {
    if (m_dbType != cl::sysset::DbTypeLocal) return;
    const cl::AccountSetRow* current = currentRow();
    // current may be null. It is dereferenced only after the check passes.
    const cl::Outcome check = m_catalogue.checkDelete(m_dir, current);
    if (!check.ok()) {
        cl::ShowOutcome(check);
        return;
    }
    // The row is copied because LoadMultiDB rebuilds m_rows after a successful delete.
    const cl::AccountSetRow row = *current;
    if (!cl::AskYesNo(QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + row.name.trimmed() +
                      QStringLiteral(" ]")))
        return;
    // The prompt shows the default account-set password from the defaults.
    const QString answer = askPassword(QStringLiteral("输入账套密码:(默认为 ") +
                                       cl::defaults::DatabasePassword + QLatin1Char(')'));
    cl::Outcome outcome;
    try {
        outcome = m_catalogue.remove(m_dir, row, answer);
    } catch (const std::exception& e) {
        outcome = cl::Outcome::error(QStringLiteral("删除账套发生错误:") + errorText(e));
    }
    cl::ShowOutcome(outcome);
    // The list is reloaded only on success; after a failure the grid stays as it was.
    if (outcome.ok()) LoadMultiDB();
}

void TfrmSelectDB::btnModPwdClick() {
    if (m_dbType != cl::sysset::DbTypeLocal) return;
    const cl::AccountSetRow* current = currentRow();
    const cl::Outcome check = m_catalogue.checkChangePassword(m_dir, current);
    if (!check.ok()) {
        cl::ShowOutcome(check);
        return;
    }
    const cl::AccountSetRow row = *current;
    const QString oldPwd = askPassword(QStringLiteral("请输入旧密码：(默认为 ") +
                                       cl::defaults::DatabasePassword + QLatin1Char(')'));
    // All three boxes are asked even if an earlier one was cancelled; cancelled answers arrive as
    // empty strings.
    const QString newPwd = askPassword(QStringLiteral("请输入新密码："));
    const QString repeatPwd = askPassword(QStringLiteral("请再次输入新密码："));
    cl::Outcome outcome;
    try {
        outcome = m_catalogue.changePassword(row, oldPwd, newPwd, repeatPwd);
    } catch (const std::exception& e) {
        outcome = cl::Outcome::error(QStringLiteral("修改失败：") + errorText(e));
    }
    cl::ShowOutcome(outcome);
    if (outcome.ok()) LoadMultiDB();
}

// TfrmNetConfig gets the program folder and runs modally over this window; the list is not
// reloaded afterwards.
void TfrmSelectDB::btnServerClick() {
    // The mode and the server are written at once and used from the next start on, as the
    // window's own message says.
    TfrmNetConfig frm(m_dir, this);
    cl::runModal(frm);
}

void TfrmSelectDB::btnLoginClick() {
    const cl::AccountSetRow* row = currentRow();
    if (!row) {
        cl::ShowErrorMsg(QStringLiteral("当前没有账套信息，不能进入系统。"));
        return;
    }
    // A row whose name is blank after trimming cannot be entered.
    if (row->name.trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请选择一个账套。"));
        return;
    }
    // Trimmed for the caller. It is empty in local mode, because only the remote variants set it.
    m_serverFolder = m_serverFolder.trimmed();
    m_accountSetName = row->name.trimmed();
    m_canLogin = true;
    accept();
}
