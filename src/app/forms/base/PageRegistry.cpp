#include "app/forms/base/PageRegistry.h"

#include <QWidget>

namespace cl {

namespace {
QString key(const QString& name) {
    return name.trimmed().toLower();
}
} // namespace

PageRegistry& PageRegistry::instance() {
    static PageRegistry* registry = new PageRegistry;
    return *registry;
}

void PageRegistry::registerPage(const QString& name, PageFactory factory) {
    m_entries[key(name)] = Entry{std::move(factory), {}};
}

void PageRegistry::registerAction(const QString& name, Action action) {
    m_entries[key(name)] = Entry{{}, std::move(action)};
}

void PageRegistry::unregister(const QString& name) {
    m_entries.remove(key(name));
}

bool PageRegistry::contains(const QString& name) const {
    const Entry e = entry(name);
    return e.page || e.action;
}

bool PageRegistry::isPage(const QString& name) const {
    return bool(entry(name).page);
}

PageRegistry::PageFactory PageRegistry::page(const QString& name) const {
    return entry(name).page;
}

PageRegistry::Action PageRegistry::action(const QString& name) const {
    return entry(name).action;
}

PageRegistry::Entry PageRegistry::entry(const QString& name) const {
    return m_entries.value(key(name));
}

void PageRegistry::restore(const QString& name, const Entry& e) {
    if (e.page || e.action)
        m_entries[key(name)] = e;
    else
        m_entries.remove(key(name));
}

QString PageRegistry::openFailedText(const QString& reason) {
    return QStringLiteral("打开窗体失败。") + reason;
}

QString PageRegistry::notAvailableReason() {
    return QStringLiteral("该功能尚未提供。");
}

ScopedRegistration::ScopedRegistration(const QString& name, PageRegistry::PageFactory factory)
    : m_name(name), m_previous(PageRegistry::instance().entry(name)) {
    PageRegistry::instance().registerPage(name, std::move(factory));
}

ScopedRegistration::ScopedRegistration(const QString& name, PageRegistry::Action action)
    : m_name(name), m_previous(PageRegistry::instance().entry(name)) {
    PageRegistry::instance().registerAction(name, std::move(action));
}

ScopedRegistration::ScopedRegistration(const QString& name)
    : m_name(name), m_previous(PageRegistry::instance().entry(name)) {
    PageRegistry::instance().unregister(name);
}

ScopedRegistration::~ScopedRegistration() {
    PageRegistry::instance().restore(m_name, m_previous);
}

} // namespace cl
