#include "data/sets/DefaultReports.h"

#include "data/stores/ReportStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"

namespace cl {

int seedDefaultReports(db::Connection& conn, int kind) {
    ReportStore store(conn);
    if (store.hasAny(kind)) return 0;
    int added = 0;
    int order = 1;
    for (const report::ReportTemplate& t : report::DefaultTemplatesOfKind(kind)) {
        QString name = t.name;
        if (store.exists(name)) name += QStringLiteral(" (默认)");
        for (int n = 2; store.exists(name); ++n)
            name = t.name + QStringLiteral(" (默认%1)").arg(n);
        store.add(kind, name, report::SaveTemplate(t), order++, true);
        ++added;
    }
    return added;
}

int seedAllDefaultReports(db::Connection& conn) {
    int added = 0;
    for (int kind : report::PrintedReportKinds())
        added += seedDefaultReports(conn, kind);
    return added;
}

} // namespace cl
