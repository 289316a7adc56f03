#pragma once
// Writing user-chosen column captions (SYSFIELDINFO) and keeping the data module's in-memory copy
// in step. Reading them is the data module's GetFieldInfo.
#include "data/UnitDm.h"

#include <QString>

namespace cl {

// Stores the caption of one column of a grid: the row with that table, field and flag
// (compared trimmed and without regard to case; an empty flag matches rows whose flag is empty
// or null) gets SHOWNAME = caption, or a row is added when there is none. Then the same change
// is made in the in-memory copy of `module`. Values are trimmed. Throws DbError on failure (the
// in-memory copy is then left as it was).
void SaveFieldCaption(Tdm& module, const QString& table, const QString& field, const QString& caption,
                      const QString& flag);

// The same change in a caption list alone (what SaveFieldCaption does to the in-memory copy).
void SetFieldCaption(QVector<FieldCaption>& captions, const QString& table, const QString& field,
                     const QString& caption, const QString& flag);

} // namespace cl
