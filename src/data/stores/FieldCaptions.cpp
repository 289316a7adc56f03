/*
 * Keeps user-chosen grid column captions in two places. SaveFieldCaption writes the SYSFIELDINFO
 * row (update, else insert) in one transaction, and only after the commit applies the same change
 * to the data module's in-memory list through SetFieldCaption. Both match on table, field and
 * flag, trimmed and ignoring case.
 */
#include "data/stores/FieldCaptions.h"

namespace cl {

namespace {

// Key comparison for caption entries: both sides are trimmed and compared without case, so "
// spcode" equals "SPCODE".
bool same(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void SetFieldCaption(QVector<FieldCaption>& captions, const QString& table, const QString& field,
                     const QString& caption, const QString& flag) {
    // The stored values are trimmed, while matching below passes the raw arguments to same(),
    // which trims them itself.
    const FieldCaption row{table.trimmed(), field.trimmed(), caption.trimmed(), flag.trimmed()};
    bool found = false;
    for (FieldCaption& c : captions) {
        // Every matching entry is overwritten, not just the first, so duplicates in the list all
        // take the new caption.
        if (same(c.table, table) && same(c.field, field) && same(c.flag, flag)) {
            c = row;
            found = true;
        }
    }
    if (!found) captions.append(row);
}

void SaveFieldCaption(Tdm& module, const QString& table, const QString& field, const QString& caption,
                      const QString& flag) {
    // No flag is stored and matched as empty text, not as NULL.
    const QString flagText = flag.isNull() ? QStringLiteral("") : flag.trimmed();
    const QVariantMap params{{QStringLiteral("sTable"), table.trimmed()},
                             {QStringLiteral("sField"), field.trimmed()},
                             {QStringLiteral("sShow"), caption.trimmed()},
                             {QStringLiteral("sFlag"), flagText}};
    db::Transaction tr(module.conn());
    {
        db::Query q(module.conn(), tr);
        // The stored columns are trimmed and upper-cased and compared with the upper-cased bound
        // values. COALESCE turns a NULL FLAG into '' so that an empty flag also finds NULL-flag
        // rows. SET rewrites the key columns with their trimmed forms too.
        const int changed =
            q.exec(QStringLiteral("UPDATE SYSFIELDINFO SET FTABLENAME=:sTable, FFIELDNAME=:sField, "
                                  "SHOWNAME=:sShow, FLAG=:sFlag "
                                  "WHERE UPPER(TRIM(FTABLENAME))=UPPER(:sTable) "
                                  "AND UPPER(TRIM(FFIELDNAME))=UPPER(:sField) "
                                  "AND UPPER(COALESCE(TRIM(FLAG), ''))=UPPER(:sFlag)"),
                   params);
        // No row changed means no caption row exists yet. For example, the first caption for
        // ZLSPINFO.SPCODE with an empty flag updates 0 rows and is inserted.
        if (changed == 0) {
            db::Query ins(module.conn(), tr);
            ins.exec(QStringLiteral("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                                    "VALUES (:sTable, :sField, :sShow, :sFlag)"),
                     params);
        }
    }
    // The commit is reached only when both statements succeeded. A DbError from either skips it
    // and the in-memory update below.
    tr.commit();
    QVector<FieldCaption> rows = module.captions();
    SetFieldCaption(rows, table, field, caption, flag);
    module.setCaptions(rows);
}

} // namespace cl
