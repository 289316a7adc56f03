/*
 * Asks how to leave the program when the main window closes, and records the answer in m_mayClose,
 * which execute reads after the modal run. "X" leaves it false, "直接退出" sets it true, and "备份退出"
 * asks first, then runs the exit backup with progress callbacks bound to the label and bar before
 * accepting. installExitDialog registers execute as the PageRegistry's close check; with no data
 * module the check passes without showing anything.
 */
#include "app/shell/Unit_Close.h"

#include "app/forms/base/PageRegistry.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClose::TfrmClose(cl::Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmClose"));
    setWindowTitle(QStringLiteral("退出系统"));
    // The window has no title bar, so btnClose is the visible way out; Esc goes to QDialog::reject
    // and also leaves m_mayClose false.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("#frmClose { background: #f4f7fb; border: 1px solid #7a94b8; }"));

    btnClose = new QPushButton(QStringLiteral("X"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(28, 24);
    btnClose->setFlat(true);

    const QString big =
        QStringLiteral("QPushButton { font-size: 16pt; min-width: 150px; min-height: 70px; }");
    btnExit = new QPushButton(QStringLiteral("直接退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setStyleSheet(big);
    btnBackupExit = new QPushButton(QStringLiteral("备份退出"), this);
    btnBackupExit->setObjectName(QStringLiteral("btnBackupExit"));
    btnBackupExit->setStyleSheet(big);

    lbBackup = new QLabel(QStringLiteral("正在备份...请不要执行任何操作"), this);
    lbBackup->setObjectName(QStringLiteral("lbBackup"));
    lbBackup->hide();
    pbBackup = new QProgressBar(this);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    pbBackup->hide();

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(btnClose);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addWidget(btnExit);
    buttons->addWidget(btnBackupExit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 6, 16, 16);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(lbBackup);
    layout->addWidget(pbBackup);

    connect(btnClose, &QPushButton::clicked, this, &TfrmClose::btnCloseClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmClose::btnExitClick);
    connect(btnBackupExit, &QPushButton::clicked, this, &TfrmClose::btnBackupExitClick);
}

// The dialog lives on the stack, so its answer must be read before this function returns.
bool TfrmClose::execute(cl::Tdm& dm, QWidget* parent) {
    TfrmClose frm(dm, parent);
    cl::runModal(frm);
    return frm.mayClose();
}

void TfrmClose::btnCloseClick() {
    m_mayClose = false;
    reject();
}

void TfrmClose::btnExitClick() {
    m_mayClose = true;
    accept();
}

void TfrmClose::btnBackupExitClick() {
    // Answered no: the dialog stays, so the user can still choose.
    if (!cl::AskYesNo(cl::backup::exitBackupQuestion(m_dm.accountSetName))) return;
    m_mayClose = true;
    // The three buttons are disabled for the rest of the dialog's life, since the backup runs
    // inside this click handler and the dialog only closes afterwards.
    btnExit->setEnabled(false);
    btnBackupExit->setEnabled(false);
    btnClose->setEnabled(false);
    // A copy is changed, so the callbacks bound to this dialog's widgets are not written into the
    // public options member.
    cl::backup::SessionOptions run = options;
    run.showProgress = [this](bool visible) {
        lbBackup->setVisible(visible);
        pbBackup->setVisible(visible);
        pbBackup->setValue(0);
        // Events are processed without user input so the label and bar get painted while the
        // backup blocks, yet no click or key reaches the dialog.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    run.progress = [this](qint64 received, qint64 total) {
        // The bar counts in kilobytes so that any size fits its int range.
        pbBackup->setMaximum(int(qMax<qint64>(1, total / 1024)));
        pbBackup->setValue(int(received / 1024));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (onProgressStep) onProgressStep();
    };
    // Whatever the backup reports, accept follows once the call returns; m_mayClose was already
    // set true above.
    cl::backup::exitBackup(m_dm, QDateTime::currentDateTime(), run);
    accept();
}

namespace cl {

void installExitDialog() {
    PageRegistry::instance().setCloseCheck([](QWidget* mainWindow) {
        // Without a data module there is no session to back up, so closing is allowed at once.
        if (!hasDm()) return true;
        return TfrmClose::execute(dm(), mainWindow);
    });
}

} // namespace cl
