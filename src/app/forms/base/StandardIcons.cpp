#include "app/forms/base/StandardIcons.h"

#include <QApplication>
#include <QHash>

namespace cl {

namespace {

QHash<int, QIcon>*& icons() {
    static QHash<int, QIcon>* made = nullptr;
    return made;
}

// The icons go with the application object (pixmaps must not outlive it).
void forgetIcons() {
    delete icons();
    icons() = nullptr;
}

} // namespace

QIcon standardIcon(QStyle::StandardPixmap which) {
    if (!icons()) {
        icons() = new QHash<int, QIcon>;
        qAddPostRoutine(forgetIcons);
    }
    auto it = icons()->find(int(which));
    if (it == icons()->end()) it = icons()->insert(int(which), QApplication::style()->standardIcon(which));
    return *it;
}

} // namespace cl
