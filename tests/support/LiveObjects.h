#pragma once
// The QObjects alive in the test process, followed through Qt's object hooks (the table that
// debugging tools use: a callback on every QObject constructed and destroyed). A window test
// takes a snapshot, opens and closes windows, and compares: what a closed window leaves behind
// is listed by class and parent. One instance at a time; header only.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

// Qt's hook table (qhooks_p.h): [3] is called with every new QObject, [4] with every destroyed one.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace cltest {

class LiveObjects {
public:
    LiveObjects() {
        m_previousAdd = qtHookData[AddHook];
        m_previousRemove = qtHookData[RemoveHook];
        qtHookData[AddHook] = reinterpret_cast<quintptr>(&added);
        qtHookData[RemoveHook] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveObjects() {
        qtHookData[AddHook] = m_previousAdd;
        qtHookData[RemoveHook] = m_previousRemove;
        objects().clear();
    }
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    // The objects made since this instance began and still alive.
    QSet<QObject*> snapshot() const { return objects(); }
    int count() const { return int(objects().size()); }

    // The objects alive now that are not in `before`, as "Class (parent: Class objectName) ×n".
    QStringList newSince(const QSet<QObject*>& before) const {
        QHash<QString, int> counted;
        for (QObject* o : objects()) {
            if (before.contains(o)) continue;
            const QObject* p = o->parent();
            const QString key = QString::fromLatin1(o->metaObject()->className()) + QStringLiteral(" (parent: ") +
                                (p ? QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(' ') +
                                         p->objectName()
                                   : QStringLiteral("none")) +
                                QLatin1Char(')');
            ++counted[key];
        }
        QStringList out;
        for (auto it = counted.cbegin(); it != counted.cend(); ++it)
            out << it.key() + QStringLiteral(" ×") + QString::number(it.value());
        out.sort();
        return out;
    }

private:
    static constexpr int AddHook = 3;
    static constexpr int RemoveHook = 4;
    static QSet<QObject*>& objects() {
        static QSet<QObject*> live;
        return live;
    }
    static void added(QObject* o) { objects().insert(o); }
    static void removed(QObject* o) { objects().remove(o); }

    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
};

} // namespace cltest
