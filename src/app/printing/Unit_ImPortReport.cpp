/*
 * A dialog that asks for a report template's name and the path of its file. It only validates the
 * two fields and closes as confirmed; it imports nothing itself, so the caller reads reportName()
 * and fileName() after acceptance. The checks run in a fixed order and stop at the first failure:
 * empty name, empty path, name already stored in the account set's ReportStore, then the path no
 * longer naming a file.
 */
#include "app/printing/Unit_ImPortReport.h"

#include "core/Prompter.h"
#include "data/stores/ReportStore.h"
#include "data/UnitDm.h"
#include "report/ReportFile.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace cl::printing {

// Builds a three-row grid: the name field spans both right-hand columns, the path field sits
// beside the "..." picker, and the button row spans all three columns.
TfrmImPortReport::TfrmImPortReport(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmImPortReport"));
    setWindowTitle(QStringLiteral("导入报表格式"));
    setFixedSize(460, 160);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("输入格式名称"), this), 0, 0);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("选择格式文件"), this), 1, 0);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    grid->addWidget(edtFileName, 1, 1);
    btnPick = new QToolButton(this);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    btnPick->setText(QStringLiteral("..."));
    grid->addWidget(btnPick, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnImport = new QPushButton(QStringLiteral("导入"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, neither button becomes the dialog's default through focus.
    for (QPushButton* b : {btnImport, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(btnPick, &QToolButton::clicked, this, &TfrmImPortReport::btnPickClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmImPortReport::btnImportClick);
    // Closing rejects, so the caller sees the dialog as not confirmed.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The current path text seeds the file dialog, and an empty result leaves the field as it was.
void TfrmImPortReport::btnPickClick() {
    const QString path =
        prompter().openFile(QStringLiteral("选择格式文件"), edtFileName->text(), report::TemplateFileFilter);
    if (!path.isEmpty()) edtFileName->setText(path);
}

void TfrmImPortReport::btnImportClick() {
    const QString name = reportName();
    if (name.isEmpty()) {
        ShowInfoMsg(QStringLiteral("请输入报表格式名称。"));
        edtName->setFocus();
        return;
    }
    if (fileName().isEmpty()) {
        ShowInfoMsg(QStringLiteral("请选择格式文件。"));
        return;
    }
    // A database error during the name lookup shows the message and keeps the dialog open.
    bool taken = false;
    try {
        taken = ReportStore(dm().conn()).exists(name);
    } catch (const db::DbError& e) {
        ShowErrorMsg(QStringLiteral("导入失败：") + e.message());
        return;
    }
    if (taken) {
        ShowInfoMsg(QStringLiteral("已存在该格式名称，请重新输入另外一个名称。"));
        edtName->setFocus();
        return;
    }
    // isFile() is false for a directory as well as for a missing path.
    if (!QFileInfo(fileName()).isFile()) {
        ShowInfoMsg(QStringLiteral("选择的格式文件已不存在，请重新选择。"));
        return;
    }
    accept();
}

// Trimmed, so a name of only spaces counts as empty, and " a " is looked up as "a".
QString TfrmImPortReport::reportName() const {
    return edtName->text().trimmed();
}

QString TfrmImPortReport::fileName() const {
    return edtFileName->text().trimmed();
}

} // namespace cl::printing
