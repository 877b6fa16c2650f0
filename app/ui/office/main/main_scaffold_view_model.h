#pragma once

#include "ui/office/main/main_scaffold_sources.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace halvex {

// What the main shell shows: connection, the role and rights of whoever uses the device, the badges.
struct MainScaffoldState {
    Q_GADGET
    QML_VALUE_TYPE(mainScaffoldState)
    Q_PROPERTY(bool online MEMBER online)
    Q_PROPERTY(QString userRole READ userRoleName)
    Q_PROPERTY(QVariantMap navBadges READ navBadgesVariant)
    Q_PROPERTY(int heldAppointmentMailsCount MEMBER heldAppointmentMailsCount)
    Q_PROPERTY(bool currentAccessNeedsPinSetup MEMBER currentAccessNeedsPinSetup)
    Q_PROPERTY(bool roomManagementEnabled MEMBER roomManagementEnabled)
    Q_PROPERTY(bool appointmentRequestsEnabled MEMBER appointmentRequestsEnabled)
public:
    bool online = true;
    UserRole userRole = UserRole::admin;
    std::optional<OfficePermissions> permissions;
    MainNavBadges navBadges;
    int heldAppointmentMailsCount = 0;
    bool currentAccessNeedsPinSetup = false;
    bool roomManagementEnabled = false;
    bool appointmentRequestsEnabled = false;

    QString userRoleName() const;
    QVariantMap navBadgesVariant() const { return navBadgesToVariant(navBadges); }
    friend bool operator==(const MainScaffoldState&, const MainScaffoldState&) = default;
};

// The main shell's view model: owns every subscription of the shell and counts the badges. The views
// below it only receive values.
class MainScaffoldViewModel : public StateViewModel<MainScaffoldState> {
    Q_OBJECT
    QML_ELEMENT
    // The visible items: [{type, label, icon, rounded, mirrored, route}], in item order.
    Q_PROPERTY(QVariantList items READ itemsVariant NOTIFY stateChanged)
    // Changes with the role or the visible items: the tab router is built afresh.
    Q_PROPERTY(QString tabRouterKey READ tabRouterKey NOTIFY stateChanged)
    // Counts the builds of the tab body: one more for each change of the key, except where the first
    // person to use the device arrives in a shell made before anyone was known (the shell made behind the
    // login page) and the active tab keeps its place: that shell keeps its pages.
    Q_PROPERTY(int tabBodyBuild READ tabBodyBuild NOTIFY stateChanged)
    Q_PROPERTY(QString rootMenuTitle READ rootMenuTitle NOTIFY rootMenuTitleChanged)
public:
    using SourcesFactory = std::function<std::unique_ptr<MainScaffoldSources>()>;

    // QML's form: the sources of the factory set for the process (the registry's by default).
    explicit MainScaffoldViewModel(QObject* parent = nullptr);
    MainScaffoldViewModel(std::unique_ptr<MainScaffoldSources> sources, ToastService* toast, QObject* parent = nullptr);
    ~MainScaffoldViewModel() override;

    // Tests and the screenshot harness replace the sources of views created from QML.
    static void setSourcesFactory(SourcesFactory factory);

    std::vector<MainNavItem> items() const { return mainNavItemsForRole(state().userRole, state().permissions); }
    QVariantList itemsVariant() const;
    QString tabRouterKey() const;
    int tabBodyBuild() const { return m_tabBodyBuild; }
    const MainNavBadgeCalculator& calculator() const { return m_calc; }

    // The rail's "Sperren": with no PIN for the current access the warning toast, else the lock.
    Q_INVOKABLE void lockDevice();
    // Sets the root menu title to the active item's label; nothing outside the item list.
    Q_INVOKABLE void notifyActiveTab(int index);
    // A shell made before the sign-in is shown: the session's one-time work of the shell (the messaging
    // switch read, the device registry's start), which did nothing without a session, runs now.
    Q_INVOKABLE void sessionStarted();
    QString rootMenuTitle() const { return m_rootMenuTitle; }

    void dispose() override;

Q_SIGNALS:
    void rootMenuTitleChanged();

private:
    void subscribe();
    // Replaces the state after a change of the lock state or (`rights`) of the permissions, and counts a
    // build of the tab body when its key changes.
    void setAccessState(MainScaffoldState next, bool personKnown, bool rights);
    void updateNavBadges();

    std::unique_ptr<MainScaffoldSources> m_sources;
    MainNavBadgeCalculator m_calc;
    std::vector<Subscription> m_holders;
    QString m_missingPinMessage = QStringLiteral("Bitte einen PIN vergeben.");
    QString m_rootMenuTitle;
    int m_tabBodyBuild = 0;
    // The active tab's index as the view last reported it; −1 before it did.
    int m_activeIndex = -1;
    // The lock state names the person who uses the device and their role.
    bool m_personKnown = false;
    // The tab body was made before anyone was known, and the rights of the first person known have not
    // come yet.
    bool m_forNobody = true;
    // The first person the lock state named (access and profile).
    QString m_firstPerson;
};

}  // namespace halvex
