#pragma once
// The templates the program ships with, built in code so that they can be seeded into new
// account sets and restored.
#include "report/ReportModel.h"

namespace cl::report {

enum class BillForm { Outbound, Inbound };

// An A4 business form for an outbound or inbound bill. Master fields: BILLCODE, DDATE, CUSNAME,
// CUSPHONE, CUSADDR, CKNAME, BILLMAN, OPERMAN, SHMAN, BILLNOTE; detail fields: SPCODE, SPNAME,
// SPKG, SPDW, SPQTY, SPPRICE, SPMONEY; variables: the company fields. The page header (company,
// title, number, date, partner, warehouse, handler) and the table's column headers are repeated
// on every page; the totals, the amount in capitals, the note and the signature line follow the
// last line.
ReportTemplate DefaultBillTemplate(BillForm form);

} // namespace cl::report
