#pragma once
// The name of a registry entry: a page, a dialog or a print action another folder may open.
// Each window folder declares the keys of what it registers once, as named constants in its
// pages header (QueryPages.h, PrintActions.h, ...); callers and registrations name the constant,
// so a misspelt key does not compile. The spelling is the one the menu, the rights tables and
// the operation log store ("mmViewStock", "btInOutDetail", ...) and must never change.
#include <QString>

namespace cl {

class PageKey {
public:
    // Only a key declaration spells the name.
    explicit constexpr PageKey(const char* name) noexcept : m_name(name) {}

    QString name() const { return QString::fromLatin1(m_name); }
    constexpr const char* latin1() const noexcept { return m_name; }

private:
    const char* m_name;
};

} // namespace cl
