#pragma once
// What the screenshot tool's parts share: the windows they open, the output folder, the helpers
// that take a picture, and one function per group of pictures.
#include "../data/SheetFixtures.h"
#include "app/admin/Unit_EditUser.h"
#include "app/admin/Unit_InitSys.h"
#include "app/admin/Unit_SQL.h"
#include "app/admin/Unit_SysSet.h"
#include "app/admin/Unit_UserManager.h"
#include "app/bills/BillPages.h"
#include "app/bills/UnitBaseBillForm.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "app/masterdata/Unit_EditCustom.h"
#include "app/masterdata/Unit_EditEmployee.h"
#include "app/masterdata/Unit_EditSp.h"
#include "app/masterdata/Unit_ExcelTo.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/masterdata/Unit_ZlCkInfo.h"
#include "app/masterdata/Unit_ZlCustom.h"
#include "app/masterdata/Unit_ZlEmployee.h"
#include "app/masterdata/Unit_ZlSp.h"
#include "app/pickers/Unit_QueryPrice.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectDBill.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "app/shell/ApplicationPages.h"
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_AddDB.h"
#include "app/shell/Unit_Close.h"
#include "app/shell/Unit_Login.h"
#include "app/shell/Unit_MultiDB.h"
#include "app/shell/Unit_NetConfig.h"
#include "app/shell/Unit_UI.h"
#include "app/shell/Unit_YunConfig.h"
#include "core/ServiceKey.h"
#include "core/Decimal.h"
#include "core/IMCode.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/PageHelpers.h"
#include "support/ProgramFixture.h"
#include "support/Session.h"
#include "ui/ModalRunner.h"

#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_ExportInPD.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/registers/Unit_CKDB.h"
#include "app/queries/Unit_ShowStockWarning.h"
#include "app/queries/Unit_ViewStock.h"
#include "app/registers/Unit_CKJH.h"
#include "app/registers/Unit_KCPD.h"
#include "app/registers/Unit_SXCH.h"
#include "data/bills/BillReports.h"
#include "app/printing/ReportDesigner.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include "app/queries/Unit_BillLineReports.h"
#include "app/queries/Unit_InOutReports.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "app/printing/Unit_ImPortReport.h"
#include "app/printing/Unit_PrintBarCode.h"
#include "report/ReportLayout.h"
#include "app/statistics/Unit_SpLR.h"
#include "app/statistics/Unit_XSCount.h"
#include "app/statistics/Unit_YsGetCount.h"
#include "app/statistics/Unit_DaySaleReport.h"
#include "app/statistics/Unit_MoneySaleReport_Bill.h"
#include "app/statistics/Unit_YearSaleReport.h"
#include <QDateEdit>


namespace shots {

// The output folder; set once by main().
void setOutputFolder(const QString& folder);
// Pictures not written or steps that went wrong so far.
int failures();

// Notes a step that went wrong; the run goes on with the next picture.
bool check(bool ok, const char* what);
void save(QWidget& w, const QString& name);
// Shows a modal window long enough to paint it, then saves it.
void shoot(QWidget& w, const QString& name);
// Pictures are taken on a 1024x768 screen area: the window centred on a plain background.
void onScreen(QWidget& w, const QString& name);

// Works the modal windows of the master-data pages: the handler for the window's class runs it;
// any other window is closed at once.
struct Dialogs {
    std::function<int(TfrmBase&)> handler;
    ScopedModalRunner runner{[this](TfrmBase& w) { return handler ? handler(w) : 0; }};
};

// A session on a fresh account set as the window tests sign in.
std::unique_ptr<cltest::Session> openSession(const QString& name);

// The groups of pictures.
void mainWindow();
void operators();
void products();
void partners();
void warehouses();
void billWindow();
void inboundBill();
void outboundBill();
void accountSets();
void configWindows();
void pickerWindows();
void exitDialog();
void importWindows();
void adminWindows();
void billRegisters();
void transferBill();
void stockTakeBill();
void transferAndStockTakeRegisters();
void stockView();
void reportDesigner();
void inOutReports();
void reportWindows();
void accountPages();
void salesStatistics();

} // namespace shots
