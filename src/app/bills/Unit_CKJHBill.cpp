/*
 * Configures the shared business-bill form as the inbound bill. A static table of captions,
 * labels, type list, source bill type, module name and grid column widths goes to TfrmBusBillForm
 * along with BillKind::Inbound. The source bill type "CK" lets lines be copied from outbound
 * bills.
 */
#include "app/bills/Unit_CKJHBill.h"

using namespace cl;

cl::BusBillTexts TfrmCKJHBill::inboundTexts() {
    BusBillTexts t;
    t.formName = QStringLiteral("frmCKJHBill");
    t.title = QStringLiteral("商品入库单");
    t.captionNew = QStringLiteral("新建入库单");
    t.captionEdit = QStringLiteral("编辑入库单");
    t.captionView = QStringLiteral("查看入库单");
    t.handlerLabel = QStringLiteral("经手人");
    t.typeLabel = QStringLiteral("入库类型");
    t.typeList = 10;
    t.typeMissing = QStringLiteral("请选择入库类型");
    t.warehouseLabel = QStringLiteral("收货仓库");
    t.payableLabel = QStringLiteral("应付金额");
    t.paidLabel = QStringLiteral("付款金额");
    t.sourceMenuCaption = QStringLiteral("从出库单中选择");
    // The source menu draws on bills of this type, so the inbound bill copies lines from outbound
    // ones.
    t.sourceBillType = QStringLiteral("CK");
    t.moduleName = QStringLiteral("mmCKJH");
    t.windowWidth = 900;
    t.columnWidths = {40, 94, 99, 81, 69, 63, 81, 76, 85, 83, 40, 40, 40, 40, 40};
    return t;
}

TfrmCKJHBill::TfrmCKJHBill(QWidget* parent) : TfrmBusBillForm(BillKind::Inbound, inboundTexts(), parent) {}
