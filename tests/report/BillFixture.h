/*
 * Builds a fixed outbound bill for the report tests: one master row of customer, depot and staff
 * fields, `lines` detail rows whose quantity, price and amount follow simple formulas, and the
 * standard period and company variables. The tests work out their expected sums, capitals and page
 * counts from these formulas, so changing a value here changes what they must expect.
 */
#pragma once
// A bill of `lines` lines as the outbound register hands it to the report engine.
#include "core/Decimal.h"
#include "report/ReportData.h"

#include <QDate>

inline cl::report::ReportData MakeBill(int lines) {
    using cl::Decimal;
    cl::report::ReportData d;
    d.master.columns = {"BILLCODE", "DDATE",   "CUSNAME", "CUSPHONE", "CUSADDR",  "CKNAME",
                        "BILLMAN",  "OPERMAN", "SHMAN",   "BILLNOTE", "BILLMONEY"};
    // BILLMONEY is left as a null QVariant, which the expression tests expect to print as nothing.
    d.master.addRow({"CK20240315-0007",
                     QDate(2024, 3, 15),
                     "华东五金贸易有限公司",
                     "021-55550000",
                     "上海市浦东新区纬三路8号",
                     "一号仓库",
                     "王经理",
                     "张会计",
                     "李主管",
                     "月底前付清",
                     {}});
    d.detail.columns = {"SH",    "SPCODE",  "SPNAME", "SPKG",    "SPDW",
                        "SPQTY", "SPPRICE", "JK",     "JKPRICE", "SPMONEY", "SPNOTE"};
    for (int i = 1; i <= lines; ++i) {
        // Quantity runs 2, 3, … 8 and then repeats every seven lines; for three lines it is 2, 3,
        // 4.
        const Decimal qty = Decimal::fromInt(i % 7 + 1);
        const Decimal price = Decimal::fromScaled(1250 + i * 3, 2); // 12.53, 12.56, ...
        // JK is always 1 and JKPRICE equals the price, so SPMONEY is SPQTY × SPPRICE on every
        // line, computed exactly in Decimal.
        d.detail.addRow({i, QStringLiteral("SP%1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("不锈钢螺丝%1号").arg(i), QStringLiteral("M%1x20").arg(i % 12 + 3),
                         "盒", QVariant::fromValue(qty), QVariant::fromValue(price),
                         QVariant::fromValue(Decimal::fromInt(1)), QVariant::fromValue(price),
                         QVariant::fromValue(qty * price), i % 10 == 0 ? QStringLiteral("备注%1").arg(i) : QString()});
    }
    d.setStandardVariables(QDate(2024, 3, 1), QDate(2024, 3, 31),
                           {{"CompanyName", "澄岚示范商贸有限公司"},
                            {"CompanyAddr", "杭州市西湖区文三路100号"},
                            {"CompanyPhone", "0571-88880000"}});
    return d;
}
