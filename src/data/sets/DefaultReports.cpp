/*
 * Seeds and refreshes the print templates of report kinds in an account set through ReportStore.
 * seedDefaultReports adds a kind's shipped templates when the set has none of that kind, and
 * otherwise hands over to renewShipped. renewShipped overwrites only stored templates whose exact
 * bytes hash to an entry of earlierShipped. seedAllDefaultReports repeats this for every printed
 * kind and sums the counts.
 */
#include "data/sets/DefaultReports.h"

#include "data/stores/ReportStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"

#include <QCryptographicHash>
#include <QSet>

namespace cl {

namespace {

// SHA-256 of the template files earlier versions shipped: amounts printed with up to four places
// beside capitals of two, quantities rounded to two, no line notes.
const QSet<QByteArray>& earlierShipped() {
    // Lowercase hex, compared with the lowercase output of toHex below.
    static const QSet<QByteArray> hashes{
        // 出库单, 入库单, 盘点单, 调拨单
        "2599dd2ff8ad925b963753c38f83118c8ca305b9ede8d75a0dfa01c434739344",
        "4e442f6a6b0b15f11414360f48b0dda7777962c8eb757b04a55d1698bba11d81",
        "cd6797938631ec1ffde27c5689d3870d5de8f52c8185223c0fc4c02551534be0",
        "3b1042128446a41d48c641d55edfafad51e67000e6acbf07c4a013e89ef8e68f",
        "b7c56b76790b7b00c4b05d4988aa65444079a20209d73ed9ee6a512deeb705c8",
        "d6d4b21aefaac1607267531438fadc5d45fb9e18f5f437ee45e3b11510c1ccb4",
        "528182625c0e88bbfdee7676c1e0bc96ecaf90df245bdb4af34d24dad8d8176f",
        "6f8fe7ccd7873fa26df9803c0150f81388f24a8c53e0f5de8e27a155d98ea206",
        "f493a5fd739f4626432a0252a7054ee1283c40cdbe1aa8d7ff708161abdf913a",
        "2f91a7665ba99e8360917fddc0dcbcfe17a2c4ddc70ee871384c68170cbf6976",
        "5a03154471404cc87af5846256b41f65c7b95ac105bf88809b57ccef8baff27d",
        "c5bc4cbe50150c85635fcaf4ca6ce510deb8c8ad5699e4007e102cdd44448387",
        // the lists of the query pages
        "9313d1ec36e8ebb52d351c3e3b223b99f5693d683fa4885065aaaae17157384e",
        "626dfa47d16649ed3dff48a2b02bb6cd3455ef11827b10d0819abffbb92343dd",
        "d67810ca6a2f9ea580b249df7b3da37319c33dadcf1dd0453491d94e585602fe",
        "5138e62bc640c285d15cc977657869fbd44c1af08fe19ec916b5acd0beafd829",
        "c3a1fbf85ba815371bbea0fab6f0d9ec514b9b3810d0a8ecde437b4a5c5d6726",
        "b9d7f8441317747880b375c81888025e8c443f27c69cb231fb4a51bb83f09b4d",
        "21ba929be446f128eba19acf9ed8ce308812f71b19abe5e69929df4a0f794a59",
        "c5cdedda5ffcc9fa231c59a5a9ab0e97eefe1be45bb05af697791746653e6c06",
        "1f3cb8edef87dbe064bfd0d07ee3f0da1bd1c5553ab9861f4964506ead6f52fd",
        "b88fcfee46b3abf12b46f57834461424a66e794b1878420c5d309bf57748a248",
        // the barcode labels
        "99380b6f1fcf8372c01b86dcbe7e04a1c370c0029b88a0417deea734580293a8",
        "b5c38684854aad88a04b0a96611b3f0c89a4af0c6af685b18a9c3bd34d95aad6",
        "9abd105db1dd0c14bddd35dbd981f587e61e23200bf70eb235ed9a199e83ecd0",
        "b2c868bf47dfbe05bdddb0397873fb871b22f16d10c397dac40b9f48ec4bd834",
    };
    return hashes;
}

// Replaces the kind's templates that are an earlier version's shipped file. Only templates named
// after a shipped one (as seeded: the name, or it with " (默认…)") are read.
int renewShipped(ReportStore& store, int kind, const QVector<report::ReportTemplate>& shipped) {
    int renewed = 0;
    for (const ReportEntry& e : store.list(kind, true)) {
        for (const report::ReportTemplate& t : shipped) {
            // A cheap name filter before loading: a shipped name "X" matches "X" and "X (默认2)" but
            // not "X copy".
            if (e.name != t.name && !e.name.startsWith(t.name + QStringLiteral(" (默认"))) continue;
            QByteArray bytes;
            report::ReportTemplate stored;
            QString error;
            // Checked in this order: the file loads, its hash is an earlier shipped one, it
            // parses, and its own name is this shipped template's, so an old file of another
            // template stored under this entry name is not replaced with this one.
            if (!store.load(e.name, &bytes) || !isEarlierShippedTemplate(bytes) ||
                !report::LoadTemplate(bytes, &stored, &error) || stored.name != t.name)
                continue;
            // Only the stored bytes change under the same entry name; a save that fails is not
            // counted.
            if (store.save(e.name, report::SaveTemplate(t))) ++renewed;
        }
    }
    return renewed;
}

} // namespace

bool isEarlierShippedTemplate(const QByteArray& bytes) {
    // Hashes the raw bytes, so any change to the file, even one byte, makes it no longer match.
    return earlierShipped().contains(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

int seedDefaultReports(db::Connection& conn, int kind) {
    ReportStore store(conn);
    const QVector<report::ReportTemplate> shipped = report::DefaultTemplatesOfKind(kind);
    // A kind that already has templates gets nothing added; only unchanged shipped files are
    // renewed.
    if (store.hasAny(kind)) return renewShipped(store, kind, shipped);
    int added = 0;
    int order = 1;
    for (const report::ReportTemplate& t : shipped) {
        QString name = t.name;
        // For shipped name "X": taken gives "X (默认)", and if that is taken too, "X (默认2)", then "X
        // (默认3)" and so on.
        if (store.exists(name)) name += QStringLiteral(" (默认)");
        for (int n = 2; store.exists(name); ++n)
            name = t.name + QStringLiteral(" (默认%1)").arg(n);
        // Order numbers start at 1 and follow the shipped order.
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
