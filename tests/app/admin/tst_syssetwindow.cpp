// The system settings window on a real account set and settings file: each tab saves as one
// rewrite of the file and only then changes the settings in memory.
#include "app/admin/Unit_SysSet.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/SettingsStore.h"
#include "support/Session.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using Kind = cl::ScriptedPrompter::Kind;

namespace cltest {
// The texts of the last `n` prompts, oldest first.
QStringList lastTexts(const cl::ScriptedPrompter& prompts, int n) {
    QStringList out;
    const auto all = prompts.messages();
    // The start index is clamped at zero, so asking for more texts than were prompted returns them
    // all; with 5 messages and n = 2 the loop starts at 3 and returns messages 3 and 4.
    for (int i = qMax(0, int(all.size()) - n); i < all.size(); ++i)
        out << all[i].text;
    return out;
}
} // namespace cltest

// Each test gets its own signed-in session from init(); the helpers below read the settings file
// that session's data module writes to.
class TstSysSet : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> s;
    QString iniPath() const { return s->dm().ini().path(); }
    // An unreadable file yields an empty array; byte comparisons of the whole file before and
    // after a save show whether a save rewrote it at all.
    QByteArray iniBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The session and the settings file must both be ready before any test runs; a failed
    // connection or a missing file stops the test here.
    void init() {
        s = std::make_unique<cltest::Session>(QStringLiteral("设置"));
        QVERIFY(s->connected().ok());
        s->signInAs(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(QFile::exists(iniPath()));
    }
    void cleanup() {
        // Owner read and write are restored before the session goes, because
        // unwritableSettingsKeepMemoryAndWindow leaves the file read-only.
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        s.reset();
    }

    // Places are counted after the point and capped at four: "0" has no point and gives 0, and
    // "0.000000" gives 4.
    void decimalFormats_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("places");
        QTest::newRow("none") << "0." << 0;
        QTest::newRow("two") << "0.00" << 2;
        QTest::newRow("four") << "0.0000" << 4;
        QTest::newRow("no point") << "0" << 0;
        QTest::newRow("too many") << "0.000000" << 4;
    }
    void decimalFormats() {
        QFETCH(QString, format);
        QFETCH(int, places);
        QCOMPARE(cl::decimalPlaces(format), places);
        // The round trip is checked only where decimalFormat gives back the same text; "0" and
        // "0.000000" come back as "0." and "0.0000", so those rows skip it.
        if (cl::decimalFormat(places) == format)
            QCOMPARE(cl::decimalPlaces(cl::decimalFormat(places)), places);
        // Out-of-range place counts are clamped: -1 gives the no-decimals format and 9 gives the
        // four-place format.
        QCOMPARE(cl::decimalFormat(-1), QStringLiteral("0."));
        QCOMPARE(cl::decimalFormat(9), QStringLiteral("0.0000"));
    }

    void decimalTabRoundTrip() {
        cl::ScriptedPrompter prompts;
        // Kept to check that the save changes only the FloatSet part of the file.
        const QByteArray before = iniBytes();
        TfrmSysSet frm;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabDecimals);
        QCOMPARE(frm.cbbCnt->currentText(), QStringLiteral("0")); // first-run "0."
        // Combo index is the place count: 3, 0 and 1 should become "0.000", "0." and "0.0".
        frm.cbbPrice->setCurrentIndex(3);
        frm.cbbCnt->setCurrentIndex(0);
        frm.cbbMoney->setCurrentIndex(1);
        frm.btnSaveClick();
        QCOMPARE(prompts.last().text, QStringLiteral("小数点设置成功！"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        // A successful save must have updated the settings in memory as well as the file.
        const cl::SysSettings& m = s->dm().settings();
        QCOMPARE(m.priceSet, QStringLiteral("0.000"));
        QCOMPARE(m.countSet, QStringLiteral("0."));
        QCOMPARE(m.moneySet, QStringLiteral("0.0"));
        // The file is read back on its own, so this shows what was written rather than what is
        // cached.
        const cl::SysSettings file = cl::loadSysSettings(s->dm().ini());
        QCOMPARE(file.priceSet, QStringLiteral("0.000"));
        QCOMPARE(file.countSet, QStringLiteral("0."));
        // The SysSet section is untouched: only the FloatSet lines differ.
        const QByteArray after = iniBytes();
        // If "[FloatSet]" were missing, indexOf gives -1 and mid(0, -1) compares the whole file.
        QCOMPARE(after.mid(0, after.indexOf("[FloatSet]")), before.mid(0, before.indexOf("[FloatSet]")));

        // A new window fills its combos from the saved settings, showing the place counts.
        TfrmSysSet again;
        again.MainPage->setCurrentIndex(TfrmSysSet::TabDecimals);
        QCOMPARE(again.cbbPrice->currentText(), QStringLiteral("3"));
        QCOMPARE(again.cbbMoney->currentText(), QStringLiteral("1"));
    }

    void optionsTabRoundTrip() {
        cl::ScriptedPrompter prompts;
        // An existing folder, so no create-folder question comes up during this save.
        QTemporaryDir backup;
        // The key is absent at first, so finding it later proves this save wrote it.
        QVERIFY(!iniBytes().contains("SameSpName"));
        TfrmSysSet frm;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        // Defaults: automatic product codes are on and cbbPage is hidden on this tab.
        QVERIFY(frm.btnSpAutoCode->isChecked());
        QVERIFY(!frm.cbbPage->isVisibleTo(&frm));
        frm.btnSameName->setChecked(true);
        frm.btnStockTip->setChecked(true);
        frm.btnSpAutoCode->setChecked(false);
        frm.cbbFontSize->setCurrentIndex(frm.cbbFontSize->findText(QStringLiteral("12")));
        frm.cbbDefaultUI->setCurrentIndex(3);
        // A picked folder ending in blanks is trimmed.
        prompts.pushFile(backup.path() + QStringLiteral("  "));
        // The folder dialog answers with the path pushed into the prompter just above.
        frm.btnAutoDirClick();
        QCOMPARE(frm.edtAutoDir->text(), backup.path());
        frm.btnSaveClick();
        QCOMPARE(prompts.last().text, QStringLiteral("参数已更改成功！"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));

        const cl::SysSettings& m = s->dm().settings();
        // sameSpKg was never touched and must stay off.
        QVERIFY(m.sameSpName && m.iStockTip && !m.autoSpCode && !m.sameSpKg);
        QCOMPARE(m.fontSize, 12);
        QCOMPARE(m.iDefaultUI, 3);
        QCOMPARE(m.autoDir, backup.path());
        const QByteArray bytes = iniBytes();
        // Booleans are stored as 1 and 0.
        QVERIFY(bytes.contains("SameSpName=1"));
        QVERIFY(bytes.contains("SameSpKg=0"));
        QVERIFY(bytes.contains("FontSize=12"));
        const cl::SysSettings file = cl::loadSysSettings(s->dm().ini());
        QCOMPARE(file.autoDir, backup.path());
        QVERIFY(!file.autoSpCode);

        TfrmSysSet again;
        again.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        QVERIFY(again.btnSameName->isChecked());
        QCOMPARE(again.cbbFontSize->currentText(), QStringLiteral("12"));
    }

    void unwritableSettingsKeepMemoryAndWindow() {
        cl::ScriptedPrompter prompts;
        const QByteArray before = iniBytes();
        const cl::SysSettings memoryBefore = s->dm().settings();
        // Read-only for everyone, so writing the settings file fails.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TfrmSysSet frm;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabDecimals);
        frm.cbbPrice->setCurrentIndex(4);
        frm.btnSaveClick();
        QCOMPARE(prompts.last().kind, Kind::Error);
        QVERIFY(prompts.last().text.startsWith(QStringLiteral("保存失败，错误信息：")));
        QVERIFY(frm.result() != int(QDialog::Accepted));
        // The failed save leaves the window open with the choice made, the settings in memory
        // unchanged and the file byte-for-byte the same.
        QCOMPARE(frm.cbbPrice->currentText(), QStringLiteral("4")); // what was chosen stays
        QCOMPARE(s->dm().settings().priceSet, memoryBefore.priceSet);
        QCOMPARE(iniBytes(), before);

        // The options tab gets an existing backup folder, so its save fails on the file and not on
        // the folder check.
        QTemporaryDir backup;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        frm.edtAutoDir->setText(backup.path());
        frm.btnSameKg->setChecked(true);
        frm.btnSaveClick();
        QCOMPARE(prompts.last().kind, Kind::Error);
        QVERIFY(!s->dm().settings().sameSpKg);
        QCOMPARE(iniBytes(), before);
    }

    // A missing backup folder (a fresh program folder has none) is offered to be created; refused,
    // nothing is written and the window stays; accepted, the folder is made and everything saved.
    void missingBackupFolderIsOffered() {
        cl::ScriptedPrompter prompts;
        const QByteArray before = iniBytes();
        QTemporaryDir root;
        // Two levels below a fresh folder, so both levels are missing; the accepted save must
        // create both.
        const QString missing = root.path() + QStringLiteral("/备份/每日");
        TfrmSysSet frm;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        frm.edtAutoDir->setText(missing);
        frm.btnSameKg->setChecked(true);
        // The scripted answer to the create-folder question: refuse.
        prompts.pushAnswer(false);
        frm.btnSaveClick();
        QCOMPARE(prompts.last().kind, Kind::Question);
        QCOMPARE(prompts.last().text, QStringLiteral("自动备份目录不存在：") + missing +
                                          QStringLiteral("\n是否现在创建这个目录？"));
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(!s->dm().settings().sameSpKg);
        QCOMPARE(iniBytes(), before);
        QVERIFY(frm.result() != int(QDialog::Accepted));

        // The same window is saved again after the refusal, this time accepting.
        prompts.pushAnswer(true);
        frm.btnSaveClick();
        QCOMPARE(prompts.last().text, QStringLiteral("参数已更改成功！"));
        QVERIFY(QFileInfo(missing).isDir());
        QVERIFY(s->dm().settings().sameSpKg);
        QCOMPARE(s->dm().settings().autoDir, missing);
        QCOMPARE(frm.result(), int(QDialog::Accepted));

        QTemporaryDir readOnly;
        // Read and execute without write: backupFolderProblem reports a problem; it returns an
        // empty text once owner write is back.
        QVERIFY(QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!cl::backupFolderProblem(readOnly.path()).isEmpty());
        QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(cl::backupFolderProblem(readOnly.path()).isEmpty());
    }

    // What was entered on one tab stays while another is visible; closing with unsaved changes
    // asks, and so does a save that would close the window over another tab's changes.
    void tabsKeepWhatWasEntered() {
        cl::ScriptedPrompter prompts;
        TfrmSysSet frm;
        frm.edtAddr->setText(QStringLiteral("新地址"));
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        frm.btnShowZero->setChecked(true);
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabCompany);
        QCOMPARE(frm.edtAddr->text(), QStringLiteral("新地址"));
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        QVERIFY(frm.btnShowZero->isChecked());
        // Unsaved tabs are listed in tab order, company before options.
        QCOMPARE(frm.unsavedTabs(), (QList<int>{TfrmSysSet::TabCompany, TfrmSysSet::TabOptions}));

        // "关闭" answered "否": the window stays, showing the first tab with changes.
        frm.show();
        // The answer to the discard question.
        prompts.pushAnswer(false);
        frm.btnClose->click();
        QCOMPARE(prompts.last().kind, Kind::Question);
        QCOMPARE(prompts.last().text,
                 QStringLiteral("“公司信息”、“系统参数”中的修改还没有保存，确定要放弃这些修改吗？"));
        QVERIFY(frm.isVisible());
        // Refusing to discard switches to the first tab with changes.
        QCOMPARE(frm.MainPage->currentIndex(), int(TfrmSysSet::TabCompany));

        // Saving the options keeps the window open while the company tab's change is kept.
        QTemporaryDir backup;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        frm.edtAutoDir->setText(backup.path());
        prompts.pushAnswer(false);
        // The options save succeeds, then the discard question follows for the company tab alone;
        // answering no keeps the window open.
        frm.btnSaveClick();
        QCOMPARE(cltest::lastTexts(prompts, 2),
                 (QStringList{"参数已更改成功！", "“公司信息”中的修改还没有保存，确定要放弃这些修改吗？"}));
        QVERIFY(s->dm().settings().iShowZero);
        QVERIFY(frm.isVisible());
        QCOMPARE(frm.unsavedTabs(), QList<int>{TfrmSysSet::TabCompany});

        // Answered "是", the window closes without saving the company tab.
        prompts.pushAnswer(true);
        // Escape goes through the same discard question as btnClose.
        QTest::keyClick(&frm, Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        // The company tab was never saved, so the company details in memory still have no address.
        QVERIFY(s->dm().company().addr.isEmpty());

        // Nothing changed: closing asks nothing.
        const int asked = prompts.messages().size();
        TfrmSysSet clean;
        clean.MainPage->setCurrentIndex(TfrmSysSet::TabDecimals);
        clean.show();
        clean.btnClose->click();
        QVERIFY(!clean.isVisible());
        QCOMPARE(prompts.messages().size(), asked);
    }

    void storedInputMethodStaysSelected() {
        // The input method is stored with blanks around it; the window shows it trimmed.
        QVERIFY(s->dm().ini().writeString(cl::sysset::SectionSys, cl::sysset::IME, QStringLiteral(" 五笔 ")));
        TfrmSysSet frm;
        frm.MainPage->setCurrentIndex(TfrmSysSet::TabOptions);
        QCOMPARE(frm.cbbIme->currentText(), QStringLiteral("五笔"));
        // Refilling the list keeps the stored method selected and puts it first.
        frm.fillImeList(); // what opening the list does
        QCOMPARE(frm.cbbIme->currentText(), QStringLiteral("五笔"));
        QCOMPARE(frm.cbbIme->itemText(0), QStringLiteral("五笔"));
    }

    void companyTab() {
        cl::ScriptedPrompter prompts;
        // An empty company table, so the window opens on the company tab with no name.
        s->exec(QStringLiteral("DELETE FROM ZLCOMPANY"));
        TfrmSysSet frm;
        QCOMPARE(frm.MainPage->currentIndex(), int(TfrmSysSet::TabCompany));
        QVERIFY(frm.edtName->text().isEmpty());
        // A name of blanks counts as empty, and nothing is inserted.
        frm.edtName->setText(QStringLiteral("   "));
        frm.edtAddr->setText(QStringLiteral("解放路1号"));
        frm.btnSaveClick();
        QCOMPARE(prompts.last().text, QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。"));
        QVERIFY(frm.result() != int(QDialog::Accepted));
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY")), 0);

        // On an empty table the row is created, and the details in memory follow.
        frm.edtName->setText(QStringLiteral(" 澄岚商贸 "));
        // The name is trimmed before it is written and kept in memory.
        frm.btnSaveClick();
        QCOMPARE(prompts.last().text, QStringLiteral("公司信息保存成功！"));
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY")), 1);
        QCOMPARE(s->text(QStringLiteral("SELECT COMPANYNAME FROM ZLCOMPANY")), QStringLiteral("澄岚商贸"));
        QCOMPARE(s->dm().company().name, QStringLiteral("澄岚商贸"));
        QCOMPARE(s->dm().company().addr, QStringLiteral("解放路1号"));

        // A second save edits the row; a failing one keeps the window and what was typed.
        TfrmSysSet second;
        // A new window loads the saved name; its save updates the row, so there is still one.
        QCOMPARE(second.edtName->text(), QStringLiteral("澄岚商贸"));
        second.edtName->setText(QStringLiteral("澄岚二号"));
        second.btnSaveClick();
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM ZLCOMPANY")), 1);
        QCOMPARE(s->text(QStringLiteral("SELECT COMPANYNAME FROM ZLCOMPANY")), QStringLiteral("澄岚二号"));

        // A check constraint makes the database refuse this name, forcing a failed save; the
        // details in memory keep the previous name.
        s->exec(QStringLiteral(
            "ALTER TABLE ZLCOMPANY ADD CONSTRAINT CHK_TEST_NAME CHECK (COMPANYNAME <> '被拒绝')"));
        TfrmSysSet failing;
        failing.edtName->setText(QStringLiteral("被拒绝"));
        failing.btnSaveClick();
        QCOMPARE(prompts.last().kind, Kind::Error);
        QVERIFY(prompts.last().text.startsWith(QStringLiteral("保存失败，错误信息：")));
        QVERIFY(failing.result() != int(QDialog::Accepted));
        QCOMPARE(failing.edtName->text(), QStringLiteral("被拒绝"));
        QCOMPARE(s->dm().company().name, QStringLiteral("澄岚二号"));
    }
};

// QTEST_MAIN builds main() for this test; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TstSysSet)
#include "tst_syssetwindow.moc"
