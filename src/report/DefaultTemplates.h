#pragma once
// The templates the program ships with, built in code so that they can be seeded into new
// account sets and restored.
#include "report/ReportModel.h"

#include <QVector>

namespace cl::report {

enum class BillForm { Outbound, Inbound, Transfer, StockTake };

// An A4 business form for an outbound or inbound bill. Master fields: BILLCODE, DDATE, CUSNAME,
// CUSPHONE, CUSADDR, CKNAME, BILLMAN, OPERMAN, SHMAN, BILLNOTE; detail fields: SPCODE, SPNAME,
// SPKG, SPDW, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPNOTE (the line's note); variables: the
// company fields. The page header (company, title, number, date, partner, warehouse, handler)
// and the table's column headers are repeated on every page; the totals, the amount in capitals,
// the note and the signature line follow the last line.
// The transfer form shows the two warehouses in place of the partner; the stock-take form the
// book, counted and difference quantities (SPSYSQTY, SPPDQTY, SPQTY) and no amounts. Every form
// prints each line's note, and its numbers with the display formats 数量, 单价 and 金额, so that
// they read as the windows show them.
ReportTemplate DefaultBillTemplate(BillForm form);

// The report kinds (Reports.TYPE) some window prints: 0 outbound, 2 receivables, 3/4/5 daily,
// monthly and yearly outbound by product, 6 totals by handler, 7 totals by partner, 10 barcode
// labels, 12 inbound, 19 stock-take, 20 transfer, 21 stock view, 22 in/out detail, 23 in/out by
// partner, 25 payables.
const QVector<int>& PrintedReportKinds();

// The templates shipped for a report kind, the preferred one first; empty for a kind no window
// prints. Bills get their business form; the query pages a plain list of their columns under
// the company, title and period, with the column headers on every page and sums of the
// quantities and amounts at the end; the labels (kind 10, fields SPCODE, SPNAME, SPKG,
// SPPINPAI, SPCOLOR, SPDW, SPSN, SPOUTPRICE, SPNOTE) an A4 sheet and a small 60 x 40 mm label.
QVector<ReportTemplate> DefaultTemplatesOfKind(int kind);

} // namespace cl::report
