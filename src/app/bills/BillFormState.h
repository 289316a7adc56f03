#pragma once
// The state of a bill window without the window: its mode, the enabled state of "新建", "保存",
// "审核" and of the line grid, and how each step of the operator's work changes them. The window
// applies the result to its buttons; the rules are tested as a table.
//
//   state            entered by                  新建            保存   审核                 grid
//   new, unsaved     AddRecord                   off             on     as the rights allow  on
//   new, unsaved     "新建"                      off             on     as at the last save  on
//   new, saved       a successful save           on              off    unchanged            off
//   edit, unsaved    EditRecord                  off             on     as the rights allow  on
//   edit, saved      a successful save           off             off    unchanged            off
//   audited          a successful audit          on in new mode  off    off                  off
//   view             ViewRecord                  off             off    off                  on (nothing
//   saves)
//
// Rights come on top: a button the operator may not use stays off whatever the table says.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace cl {
class BillLines;
}

namespace cl::billform {

enum class BillMode { New = 0, Edit = 1, View = 2 };

struct BillButtons {
    bool add = false;   // "新建"
    bool save = false;  // "保存"
    bool audit = false; // "审核"
    bool grid = true;   // the line grid takes input
    bool operator==(const BillButtons& o) const {
        return add == o.add && save == o.save && audit == o.audit && grid == o.grid;
    }
    bool operator!=(const BillButtons& o) const { return !(*this == o); }
};

// Which of the three buttons the operator's rights allow (the window's module rights).
struct BillRights {
    bool add = true;
    bool save = true;
    bool audit = true;
};

// The window's state fields.
struct BillFormState {
    BillMode mode = BillMode::New;
    int ifDel = 0;         // "删除选中行" was used: an edited bill is saved on close without asking
    bool saved = false;    // the bill shown was saved in this window (auditing needs it)
    bool auditWas = false; // "审核" was usable at the last save or audit ("新建" restores it)
    BillRights rights;
    BillButtons buttons;
};

// AddRecord, EditRecord or ViewRecord opened the window.
void enterMode(BillFormState& s, BillMode mode);
// "新建": a blank bill in the same window.
void startNewBill(BillFormState& s);
// A save succeeded ("审核" keeps its state; the flow then reads it).
void billSaved(BillFormState& s);
// An audit succeeded.
void billAudited(BillFormState& s);
// A bill as the window shows it, in the terms it would be stored in: the header's values and
// every row that holds anything (all its cells, the line number included). Taken when a bill is
// started, loaded or saved, and compared with the bill shown now: a value typed and put back as
// it was changes nothing, and the number cells hold values, so "2" and "2.00" are the same.
struct BillSnapshot {
    QVariantMap header;
    QVector<QStringList> rows;
    bool operator==(const BillSnapshot& o) const { return header == o.header && rows == o.rows; }
    bool operator!=(const BillSnapshot& o) const { return !(*this == o); }
};
BillSnapshot snapshotOf(const QVariantMap& header, const BillLines& lines);

// Closing would lose work: the bill shown differs from the one stored or started (`kept`) and
// could still be saved (a new or edited bill whose "保存" is on; never a viewed, saved or
// audited one).
bool hasUnsavedWork(const BillFormState& s, const BillSnapshot& kept, const BillSnapshot& shown);

// Rights by the names of the window's buttons among the controls the operator may not use.
BillRights rightsFromDenied(const QStringList& deniedControls);

} // namespace cl::billform
