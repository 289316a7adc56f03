#pragma once
// The sales fixture of the statistics tests: outbound bills, audited and not, over the turn of
// February to April 2024 (and one in 2023), beside inbound bills on the same days that no sales
// figure may count. Header only. Partners: K1 甲公司, K2 乙公司 (code and name on every bill).
//
// clang-format off
//   bill  date        partner  handler  audited  settle  type      BILL  YH  YS   GETED  lines (code qty money)
//   CK1   2024-03-01  甲公司   张三     yes      现金    销售出库  25    1   24   24     P1 2 20, P2 1 5
//   CK2   2024-03-01  乙公司   李四     no       转账    销售出库  30    0   30   10     P1 3 30
//   CK3   2024-03-31  甲公司   李四     yes      现金    赠送      50    0   50   empty  P1 1 10 (named 旧苹果), P9 4 40
//   CK4   2024-04-01  甲公司   张三     yes      现金    销售出库  30    0   30   30     P2 6 30
//   CK5   2024-02-29  乙公司   张三     yes      转账    销售出库  50    5   45   45     P2 10 50
//   CK6   2024-03-15  甲公司   张三     no       现金    销售出库  8     0   8    0      (no lines)
//   CK7   2023-12-31  甲公司   张三     yes      现金    销售出库  50    0   50   50     P1 5 50
//   RK1   2024-03-01  甲公司   张三     yes      现金    采购入库  500   0   500  500    P1 100 500
//   RK2   2024-03-31  乙公司   李四     no       现金    采购入库  21    0   21   0      P2 7 21
// clang-format on
//
// CK* are outbound, RK* inbound bills; "type" is the outbound (inbound) type.
// Products: P1 红苹果 (class 1), P2 香蕉 (class 2); P9 is no longer in the product table.
#include "support/Session.h"

#include "core/Decimal.h"

namespace cltest {

inline void loadSalesFixture(Session& s) {
    for (const char* t :
         {"BUSBILL_2", "BUSBILL", "ZLSPINFO", "ZLSPCLASS", "ZLCUSTOM", "ZLEMPLOYEE", "ZLTYPE"})
        s.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    s.exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (1, '水果', 0)");
    s.exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (2, '热带水果', 1)");
    s.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, CLASSID, SPSTATE) "
           "VALUES ('P1', '红苹果', '大', '斤', '山东', '红', '6901', 1, TRUE)");
    s.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, CLASSID, SPSTATE) "
           "VALUES ('P2', '香蕉', '小', '把', '海南', '黄', '6902', 2, TRUE)");
    s.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K1', '甲公司', TRUE)");
    s.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K2', '乙公司', TRUE)");
    s.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    s.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E2', '李四', TRUE)");
    s.exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('现金', 7)");
    s.exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('转账', 7)");
    s.exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('销售出库', 11)");
    s.exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('赠送', 11)");

    const auto dec = [](const char* text) -> QVariant {
        if (!text) return QVariant();
        return QVariant::fromValue(*cl::Decimal::parse(QString::fromLatin1(text)));
    };
    struct Header {
        const char *code, *type, *date, *partner, *man;
        bool audited;
        const char *moneyType, *outType, *bill, *yh, *ys, *geted;
    };
    // clang-format off
    const Header headers[] = {
        {"CK1", "CK", "2024-03-01", "甲公司", "张三", true,  "现金", "销售出库", "25",  "1", "24",  "24"},
        {"CK2", "CK", "2024-03-01", "乙公司", "李四", false, "转账", "销售出库", "30",  "0", "30",  "10"},
        {"CK3", "CK", "2024-03-31", "甲公司", "李四", true,  "现金", "赠送",     "50",  "0", "50",  nullptr},
        {"CK4", "CK", "2024-04-01", "甲公司", "张三", true,  "现金", "销售出库", "30",  "0", "30",  "30"},
        {"CK5", "CK", "2024-02-29", "乙公司", "张三", true,  "转账", "销售出库", "50",  "5", "45",  "45"},
        {"CK6", "CK", "2024-03-15", "甲公司", "张三", false, "现金", "销售出库", "8",   "0", "8",   "0"},
        {"CK7", "CK", "2023-12-31", "甲公司", "张三", true,  "现金", "销售出库", "50",  "0", "50",  "50"},
        {"RK1", "RK", "2024-03-01", "甲公司", "张三", true,  "现金", "采购入库", "500", "0", "500", "500"},
        {"RK2", "RK", "2024-03-31", "乙公司", "李四", false, "现金", "采购入库", "21",  "0", "21",  "0"},
    };
    // clang-format on
    for (const Header& h : headers)
        s.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, CUSNAME, BILLMAN, ISSH, MONEYTYPE, "
               "SHTYPE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY) VALUES (:c, :t, :d, :pc, :p, :m, :sh, :mt, :st, "
               ":b, :yh, :ys, :g)",
               {{"c", h.code},
                {"pc", QString::fromUtf8(h.partner) == QStringLiteral("甲公司") ? "K1" : "K2"},
                {"t", h.type},
                {"d", QDate::fromString(h.date, Qt::ISODate)},
                {"p", QString::fromUtf8(h.partner)},
                {"m", QString::fromUtf8(h.man)},
                {"sh", h.audited},
                {"mt", QString::fromUtf8(h.moneyType)},
                {"st", QString::fromUtf8(h.outType)},
                {"b", dec(h.bill)},
                {"yh", dec(h.yh)},
                {"ys", dec(h.ys)},
                {"g", dec(h.geted)}});

    struct Line {
        const char* code;
        int sh;
        const char *sp, *name, *qty, *money;
    };
    // clang-format off
    const Line lines[] = {
        {"CK1", 1, "P1", "红苹果",   "2",   "20"},
        {"CK1", 2, "P2", "香蕉",     "1",   "5"},
        {"CK2", 1, "P1", "红苹果",   "3",   "30"},
        {"CK3", 1, "P1", "旧苹果",   "1",   "10"},
        {"CK3", 2, "P9", "已删商品", "4",   "40"},
        {"CK4", 1, "P2", "香蕉",     "6",   "30"},
        {"CK5", 1, "P2", "香蕉",     "10",  "50"},
        {"CK7", 1, "P1", "红苹果",   "5",   "50"},
        {"RK1", 1, "P1", "红苹果",   "100", "500"},
        {"RK2", 1, "P2", "香蕉",     "7",   "21"},
    };
    // clang-format on
    for (const Line& l : lines) {
        const bool apple = QLatin1String(l.sp) == QLatin1String("P1");
        s.exec("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, "
               "SPQTY, "
               "SPMONEY) VALUES (:c, :sh, :sp, :n, :kg, :dw, :pp, :color, :sn, :q, :m)",
               {{"c", l.code},
                {"sh", l.sh},
                {"sp", l.sp},
                {"n", QString::fromUtf8(l.name)},
                {"kg", apple ? QStringLiteral("大") : QStringLiteral("小")},
                {"dw", apple ? QStringLiteral("斤") : QStringLiteral("把")},
                {"pp", apple ? QStringLiteral("山东") : QStringLiteral("海南")},
                {"color", apple ? QStringLiteral("红") : QStringLiteral("黄")},
                {"sn", apple ? QStringLiteral("6901") : QStringLiteral("6902")},
                {"q", dec(l.qty)},
                {"m", dec(l.money)}});
    }
}

} // namespace cltest
