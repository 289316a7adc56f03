#include "app/bills/Unit_SXCHBill.h"

using namespace cl;

BusBillTexts TfrmSXCHBill::outboundTexts() {
    BusBillTexts t;
    t.formName = QStringLiteral("frmSXCHBill");
    t.title = QStringLiteral("商品出库单");
    t.captionNew = QStringLiteral("新建出库单");
    t.captionEdit = QStringLiteral("编辑出库单");
    t.captionView = QStringLiteral("查看出库单");
    t.handlerLabel = QStringLiteral("经  手  人");
    t.typeLabel = QStringLiteral("出库类型");
    t.typeList = 11;
    t.typeMissing = QStringLiteral("请选择出库类型");
    t.warehouseLabel = QStringLiteral("发货仓库");
    t.payableLabel = QStringLiteral("应收金额");
    t.paidLabel = QStringLiteral("收款金额");
    t.sourceMenuCaption = QStringLiteral("从入库单中选择");
    t.sourceBillType = QStringLiteral("RK");
    t.moduleName = QStringLiteral("mmSXCH");
    t.windowWidth = 961;
    t.columnWidths = {40, 66, 107, 76, 42, 105, 57, 47, 60, 57, 40, 65, 68, 54, 40};
    t.footerBackground = QColor(245, 245, 245);
    return t;
}

TfrmSXCHBill::TfrmSXCHBill(QWidget* parent) : TfrmBusBillForm(BillKind::Outbound, outboundTexts(), parent) {}
