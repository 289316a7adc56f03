#pragma once
// A small history of bills of all four kinds for the movement and line reports, saved and audited
// through the bill store so that the stock rows are the real result of the audits.
//
// clang-format off
//   product  name      class                   note
//   P1       螺丝      11 (a sub-class of 1)
//   P2       平垫圈    2                       rk3 names it "垫圈" on its line
//   P3       无档案    -                       on a line only, missing from the product list
//
//   warehouse  A 一号仓, B 二号仓
//
//   bill  kind        date        warehouse  partner    handler  lines                           audited
//   rk0   inbound     2024-02-20  A          甲公司     张三     P1 100 x 1 = 100                yes (before March)
//   rk1   inbound     2024-03-02  A          甲公司     张三     P1 10 x 2 = 20                  yes
//   ck1   outbound    2024-03-05  A          乙公司     李四     P1 3 x 5 = 15, P3 1 x 1 = 1     yes
//   db1   transfer    2024-03-06  A -> B                张三     P1 2 x 2 = 4                    yes
//   pd1   stock-take  2024-03-08  A                     李四     P1 book 105, counted 104, -1    yes
//   rk2   inbound     2024-03-10  A          甲公司     张三     P1 4 x 2 = 8                    no
//   rk3   inbound     2024-03-03  A          O'Brien%   张三     P2 "垫圈" 5 x 1 = 5             yes
//   rk4   inbound     2024-03-12  A          O'BrienX   张三     P2 "平垫圈" 3 x 1 = 3           yes
// clang-format on
//
// After the audits the stock is A/P1 104, B/P1 2, A/P2 8 (named "平垫圈" on its stock row), A/P3 -1.
#include "data/UnitDm.h"

#include <QString>

namespace cltest {

struct InOutBills {
    QString rk0, rk1, ck1, db1, pd1, rk2, rk3, rk4;
};

inline const QString kWarehouseA = QStringLiteral("一号仓");
inline const QString kWarehouseB = QStringLiteral("二号仓");

// Writes the products, classes, warehouses and bills above into the data module's account set
// (signed in operator needed for the store). Throws on failure.
InOutBills makeInOutHistory(cl::Tdm& dm);

} // namespace cltest
