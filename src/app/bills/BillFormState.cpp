/*
 * Functions that move a BillFormState through the steps of a bill window. Each one sets the mode
 * or the saved and audited flags, writes the buttons that the header's table asks for, and ends by
 * calling applyRights, so a denied button stays off after every step. snapshotOf and
 * hasUnsavedWork decide whether closing would lose work. rightsFromDenied turns the names of
 * denied controls into BillRights.
 */
#include "app/bills/BillFormState.h"

#include "core/BillLines.h"

#include <QStringList>

namespace cl::billform {

namespace {

// The table's wish, limited by the rights.
void applyRights(BillFormState& s) {
    // Only turns buttons off, so a button the table left off stays off; the grid is not limited by
    // rights.
    s.buttons.add = s.buttons.add && s.rights.add;
    s.buttons.save = s.buttons.save && s.rights.save;
    s.buttons.audit = s.buttons.audit && s.rights.audit;
}

} // namespace

void enterMode(BillFormState& s, BillMode mode) {
    s.mode = mode;
    s.saved = false;
    switch (mode) {
    case BillMode::New:
    case BillMode::Edit:
        s.buttons = {false, true, true, true};
        break;
    case BillMode::View:
        s.buttons = {false, false, false, true};
        break;
    }
    applyRights(s);
}

void startNewBill(BillFormState& s) {
    s.mode = BillMode::New;
    s.saved = false;
    s.buttons = {false, true, s.auditWas, true};
    applyRights(s);
}

void billSaved(BillFormState& s) {
    s.saved = true;
    s.buttons.save = false;
    s.buttons.grid = false;
    if (s.mode == BillMode::New) s.buttons.add = true;
    applyRights(s);
}

void billAudited(BillFormState& s) {
    s.auditWas = true;
    s.buttons.save = false;
    s.buttons.audit = false;
    s.buttons.grid = false;
    if (s.mode == BillMode::New) s.buttons.add = true;
    applyRights(s);
}

BillSnapshot snapshotOf(const QVariantMap& header, const BillLines& lines) {
    BillSnapshot snap;
    snap.header = header;
    for (int r = 0; r < lines.rowCount(); ++r) {
        QStringList cells = lines.row(r);
        bool any = false;
        // The scan starts at the code column, so a row that holds nothing but its line number is
        // left out of the snapshot.
        for (int c = BillLines::CodeColumn; c < cells.size() && !any; ++c)
            any = !cells[c].trimmed().isEmpty();
        if (!any) continue;
        for (QString& cell : cells)
            cell = cell.trimmed();
        snap.rows.append(cells);
    }
    return snap;
}

bool hasUnsavedWork(const BillFormState& s, const BillSnapshot& kept, const BillSnapshot& shown) {
    return s.mode != BillMode::View && s.buttons.save && kept != shown;
}

BillRights rightsFromDenied(const QStringList& deniedControls) {
    BillRights r;
    for (const QString& name : deniedControls) {
        // Names are matched trimmed and lowercased, so " BtnSave " denies saving; other names
        // change nothing.
        const QString n = name.trimmed().toLower();
        if (n == QLatin1String("btnadd"))
            r.add = false;
        else if (n == QLatin1String("btnsave"))
            r.save = false;
        else if (n == QLatin1String("btnsh"))
            r.audit = false;
    }
    return r;
}

} // namespace cl::billform
