/*
 * Keeps the menu's registrations in one hash keyed by the trimmed, lower-cased name, so typed keys
 * and names read at run time find the same entry. Each entry holds either a factory or an action;
 * registering one clears the other. ScopedRegistration remembers the entry a key had when it was
 * made, and on destruction puts it back or removes the key.
 */
#include "app/forms/base/PageRegistry.h"

#include <QWidget>

namespace cl {

namespace {
// For example, " mmViewStock" and "MMVIEWSTOCK" both become "mmviewstock".
QString key(const QString& name) {
    return name.trimmed().toLower();
}

QString key(PageKey k) {
    return key(k.name());
}
} // namespace

PageRegistry& PageRegistry::instance() {
    // Created on first use and never deleted, so no destructor of the registry runs at exit.
    static PageRegistry* registry = new PageRegistry;
    return *registry;
}

void PageRegistry::registerPage(PageKey k, PageFactory factory) {
    // The entry is replaced whole, so any action registered under the same key is dropped.
    m_entries[key(k)] = Entry{std::move(factory), {}};
}

void PageRegistry::registerAction(PageKey k, Action action) {
    m_entries[key(k)] = Entry{{}, std::move(action)};
}

void PageRegistry::unregister(PageKey k) {
    m_entries.remove(key(k));
}

bool PageRegistry::contains(PageKey k) const {
    return bool(entry(k));
}

bool PageRegistry::isPage(PageKey k) const {
    return bool(entry(k).page);
}

PageRegistry::PageFactory PageRegistry::page(PageKey k) const {
    return entry(k).page;
}

PageRegistry::Action PageRegistry::action(PageKey k) const {
    return entry(k).action;
}

PageRegistry::Entry PageRegistry::entry(PageKey k) const {
    return named(k.name());
}

PageRegistry::Entry PageRegistry::named(const QString& name) const {
    // value() gives a default Entry, with both members empty, for an unknown name.
    return m_entries.value(key(name));
}

void PageRegistry::restore(PageKey k, const Entry& e) {
    // An empty remembered entry means the key was absent before, so it is removed rather than
    // stored empty; contains() then stays false.
    if (e)
        m_entries[key(k)] = e;
    else
        m_entries.remove(key(k));
}

QString PageRegistry::openFailedText(const QString& reason) {
    return QStringLiteral("打开窗体失败。") + reason;
}

QString PageRegistry::notAvailableReason() {
    return QStringLiteral("该功能尚未提供。");
}

ScopedRegistration::ScopedRegistration(PageKey k, PageRegistry::PageFactory factory)
    : m_key(k), m_previous(PageRegistry::instance().entry(k)) {
    PageRegistry::instance().registerPage(k, std::move(factory));
}

ScopedRegistration::ScopedRegistration(PageKey k, PageRegistry::Action action)
    : m_key(k), m_previous(PageRegistry::instance().entry(k)) {
    PageRegistry::instance().registerAction(k, std::move(action));
}

ScopedRegistration::ScopedRegistration(PageKey k) : m_key(k), m_previous(PageRegistry::instance().entry(k)) {
    PageRegistry::instance().unregister(k);
}

ScopedRegistration::~ScopedRegistration() {
    PageRegistry::instance().restore(m_key, m_previous);
}

} // namespace cl
