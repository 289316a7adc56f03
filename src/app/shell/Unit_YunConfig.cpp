/*
 * Shows the cloud access key stored in the program directory's ini file in a fixed-size dialog and
 * writes the edited key back to the same section and key. The constructor loads the stored key
 * into the text box. The save button strips line breaks, trims, refuses an empty key, reports a
 * failed write with the ini file's own error text, and otherwise confirms and closes the dialog as
 * accepted.
 */
#include "app/shell/Unit_YunConfig.h"

#include "core/IniFile.h"
#include "core/Prompter.h"
#include "core/SysSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TfrmYunConfig::TfrmYunConfig(const cl::ProgramDir& dir, QWidget* parent) : QDialog(parent), m_dir(dir) {
    setObjectName(QStringLiteral("frmYunConfig"));
    setWindowTitle(QStringLiteral("云端服务器配置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* label = new QLabel(QStringLiteral("请输入澄岚软件云端身份验证密匙："), this);
    edtKey = new QPlainTextEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    // Tab moves focus on to the save button instead of putting a tab character into the key.
    edtKey->setTabChangesFocus(true);
    label->setBuddy(edtKey);
    btnSave = new QPushButton(QStringLiteral("保存配置"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setMinimumSize(100, 30);
    btnSave->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);
    root->addWidget(label);
    root->addWidget(edtKey, 1);
    root->addLayout(buttons);
    setFixedSize(440, 270);

    edtKey->setPlainText(
        cl::IniFile(m_dir.iniFile()).readString(cl::sysset::SectionServer, cl::sysset::UKEY));
    connect(btnSave, &QPushButton::clicked, this, &TfrmYunConfig::btnSaveClick);
}

void TfrmYunConfig::btnSaveClick() {
    // CR, LF and the two Unicode line and paragraph separators; static, so the pattern is compiled
    // once.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    // Breaks are removed before trimming, so a key pasted over two lines joins up: "ab\ncd "
    // becomes "abcd".
    const QString key = edtKey->toPlainText().remove(lineBreaks).trimmed();
    if (key.isEmpty()) {
        cl::ShowInfoMsg(QStringLiteral("请输入密匙。"), QStringLiteral("友情提示"));
        return;
    }
    cl::IniFile ini(m_dir.iniFile());
    // On a failed write the dialog stays open, so the typed key is kept for another try.
    if (!ini.writeString(cl::sysset::SectionServer, cl::sysset::UKEY, key)) {
        cl::ShowErrorMsg(ini.errorString());
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"), QStringLiteral("友情提示"));
    accept();
}
