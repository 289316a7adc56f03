#pragma once
// The style's standard icons, one QIcon per kind for the whole session. The toolkit keeps the
// scaled pixmaps of an icon in its pixmap cache under the icon's own key; a fresh QIcon for every
// tool button of every window that opens put a new set of pixmaps into that cache each time
// (about 30 KB for a register page, until the cache's 10 MB limit), so memory grew with every
// window opened and closed.
#include <QIcon>
#include <QStyle>

namespace cl {

QIcon standardIcon(QStyle::StandardPixmap which);

} // namespace cl
