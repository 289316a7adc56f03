/*
 * Keeps a table of menu entry names, each mapped either to a factory that builds a page widget or
 * to an action run against a widget, with names matched trimmed and case-insensitively. The single
 * registry is made on first use and filled by registerApplicationPages before anything can look it
 * up. ScopedRegistration adds, replaces or removes one entry for as long as it lives. On
 * destruction it puts back whatever was there before, including the name's absence.
 */
#include "app/PageRegistry.h"

#include "app/Unit_KgPinPaiColor.h"
#include "app/Unit_LockSys.h"
#include "app/Unit_ModUserPwd.h"
#include "app/Unit_ModWenTi.h"
#include "app/Unit_UserManager.h"
#include "app/Unit_ZlCkInfo.h"
#include "app/Unit_ZlCustom.h"
#include "app/Unit_ZlEmployee.h"
#include "app/Unit_ZlSp.h"
#include "data/TypeLists.h"

#include <QWidget>

namespace cl {

namespace {
// Every lookup and store goes through this, so " MMSpInfo " and "mmspinfo" reach the same entry.
QString key(const QString& name) {
    return name.trimmed().toLower();
}
} // namespace

PageRegistry& PageRegistry::instance() {
    // Allocated once on the first call, by function-local static initialisation, and never freed,
    // so the reference stays valid to the end of the program.
    static PageRegistry* registry = [] {
        auto* r = new PageRegistry;
        registerApplicationPages(*r);
        return r;
    }();
    return *registry;
}

void PageRegistry::registerPage(const QString& name, PageFactory factory) {
    // Replaces any earlier entry of the same name, whether page or action; an entry stored here
    // never carries both parts.
    m_entries[key(name)] = Entry{std::move(factory), {}};
}

void PageRegistry::registerAction(const QString& name, Action action) {
    m_entries[key(name)] = Entry{{}, std::move(action)};
}

void PageRegistry::unregister(const QString& name) {
    m_entries.remove(key(name));
}

// A name not in the map yields a default-constructed Entry with both parts empty, so unknown names
// report false here and empty callables from page() and action().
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
    // An entry with neither part stands for "not registered", so restoring it removes the name
    // instead of storing an empty entry that would still occupy the map.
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

// The previous entry is captured before the change so the destructor can undo it; nested
// registrations of one name restore correctly only when they end in reverse order.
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

// ------------------------------------------------------------------------ the application's windows

void registerApplicationPages(PageRegistry& registry) {
    // Every window of the application that a menu entry opens is registered here, one line each.
    registry.registerPage(QStringLiteral("mmOperMan"),
                          [](QWidget* parent) { return new TfrmUserManager(parent); });
    registry.registerAction(QStringLiteral("mmModWenTi"), [](QWidget* w) { TfrmModWenTi::execute(w); });
    registry.registerAction(QStringLiteral("mmModPas"), [](QWidget* w) { TfrmModPWD::execute(w); });
    registry.registerAction(QStringLiteral("mmLock"), [](QWidget* w) { TfrmLockSys::execute(w); });
    registry.registerPage(QStringLiteral("mmSpInfo"), &createProductPage);
    registry.registerPage(QStringLiteral("mmCustom"), &createPartnerPage);
    registry.registerPage(QStringLiteral("mmEmp"), &createEmployeePage);
    registry.registerPage(QStringLiteral("mmCkInfo"),
                          [](QWidget* parent) { return new TfrmZlCkInfo(parent); });
    // Each kind is captured by value, so every action picks its own list; Pick receives the enum's
    // int value.
    const auto typeList = [](TypeKind kind) {
        return PageRegistry::Action([kind](QWidget* w) { TfrmGroup::Pick(w, int(kind)); });
    };
    registry.registerAction(QStringLiteral("mmColor"), typeList(TypeKind::Color));
    registry.registerAction(QStringLiteral("mmPinPai"), typeList(TypeKind::Brand));
    registry.registerAction(QStringLiteral("mmSpKG"), typeList(TypeKind::Model));
    registry.registerAction(QStringLiteral("mmDW"), typeList(TypeKind::Unit));
    registry.registerAction(QStringLiteral("mmMoneyType"), typeList(TypeKind::Settlement));
    registry.registerAction(QStringLiteral("mmOutType"), typeList(TypeKind::OutboundType));
    registry.registerAction(QStringLiteral("mmInType"), typeList(TypeKind::InboundType));
}

} // namespace cl
