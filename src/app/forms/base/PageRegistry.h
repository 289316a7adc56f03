#pragma once
// What each main-menu entry opens, by the entry's name ("mmSpInfo", "N5", ...): a page (a widget
// the main window shows in its page tabs, one per kind) or an action (a modal dialog or a direct
// command). The main window and the home page look entries up here, so a window only has to be
// registered to become reachable from the menu; an entry that has nothing registered stays in the
// menu and says "打开窗体失败。该功能尚未提供。" when chosen.
//
// Each window folder registers its windows through one function of its own (registerMasterDataPages,
// registerAdminPages, ...) under the typed keys its pages header declares (PageKey.h); the shell
// calls them all in registerApplicationPages(). The menu dispatches by the name its entry carries
// (named()), since that name is only known at run time. The registrations are explicit calls on
// purpose: the windows live in static libraries, and a window whose only link to the program is a
// static registration object would be dropped by the linker.
#include "app/forms/base/PageKey.h"

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace cl {

class PageRegistry {
public:
    // Creates the page widget with the given parent (the main window's page area). The window's
    // title is its tab text. May throw; the message is shown after "打开窗体失败。".
    using PageFactory = std::function<QWidget*(QWidget* parent)>;
    // Runs a modal window or a command over the main window. May throw like a factory.
    using Action = std::function<void(QWidget* mainWindow)>;
    // Asked when the main window is about to close (the exit dialog); false keeps it open.
    using CloseCheck = std::function<bool(QWidget* mainWindow)>;

    // The program's registry; the shell fills it when the main window is first created.
    static PageRegistry& instance();

    // Names are matched without regard to case. A new registration replaces an older one.
    void registerPage(PageKey key, PageFactory factory);
    void registerAction(PageKey key, Action action);
    void unregister(PageKey key);

    bool contains(PageKey key) const;
    bool isPage(PageKey key) const;
    PageFactory page(PageKey key) const; // empty when not a page
    Action action(PageKey key) const;    // empty when not an action

    void setCloseCheck(CloseCheck check) { m_closeCheck = std::move(check); }
    const CloseCheck& closeCheck() const { return m_closeCheck; }

    // The error text shown when a window cannot be opened.
    static QString openFailedText(const QString& reason);
    static QString notAvailableReason();

    struct Entry {
        PageFactory page;
        Action action;
        // Something is registered.
        explicit operator bool() const { return page || action; }
    };
    // The current registration of a key (both members empty when none), and its restoration:
    // tests replace an entry for a while and put the old one back.
    Entry entry(PageKey key) const;
    void restore(PageKey key, const Entry& entry);
    // The registration under a name known only at run time: the object name of a menu entry,
    // as the rights tables store it (both members empty when none).
    Entry named(const QString& name) const;

private:
    QHash<QString, Entry> m_entries;
    CloseCheck m_closeCheck;
};

// Replaces one registration while it lives and restores the previous one afterwards.
class ScopedRegistration {
public:
    ScopedRegistration(PageKey key, PageRegistry::PageFactory factory);
    ScopedRegistration(PageKey key, PageRegistry::Action action);
    // Removes the key's registration while it lives.
    explicit ScopedRegistration(PageKey key);
    ~ScopedRegistration();
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    PageKey m_key;
    PageRegistry::Entry m_previous;
};

} // namespace cl
