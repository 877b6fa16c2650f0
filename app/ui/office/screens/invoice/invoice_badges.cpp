// The tabs' badges, the "new" tests of single entries, when the entries of a tab count as seen, and
// the switch between the tabs.
#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/shared/navigation/app_router.h"

namespace halvex {

namespace {

const QString& invoiceRouteName() {
    static const QString name = u"InvoiceRoute"_qs;
    return name;
}

// Counts the current ids that lack a seen mark. With current {1, 2, 3} and seen {2, 9} the result
// is 2: the mark for 9, which is no longer listed, changes nothing.
int unseenCount(const QSet<qint64>& current, const QSet<qint64>& seen) {
    int n = 0;
    for (qint64 id : current)
        if (!seen.contains(id)) ++n;
    return n;
}

// Zero gives no badge at all instead of a badge showing 0. badgeForTab relies on this to fall
// through to its second choice.
std::optional<MainNavBadge> badgeOf(MainNavBadgeTone tone, int count) {
    if (count <= 0) return std::nullopt;
    return MainNavBadge{.tone = tone, .count = count};
}

// An entry without an id is never new, since no mark could be stored for it.
bool isUnseen(const std::optional<qint64>& id, const QSet<qint64>& seen) { return id && !seen.contains(*id); }

}  // namespace

// ---- Counts

QSet<qint64> InvoiceViewModel::currentOpenInvoiceIds() const {
    QSet<qint64> ids;
    for (const Invoice& i : state().openInvoices)
        if (i.id) ids.insert(*i.id);
    return ids;
}

QSet<qint64> InvoiceViewModel::currentPaidInvoiceIds() const {
    QSet<qint64> ids;
    for (const Invoice& i : state().paidInvoices)
        if (i.id) ids.insert(*i.id);
    return ids;
}

int InvoiceViewModel::redOpenInvoiceCount() const {
    const SharedValueList<Invoice>& open = state().openInvoices;
    // Reused while the open list is still the one that was counted. The cache keeps that list next
    // to the number so that the two can be compared.
    if (m_redOpenInvoiceCount && m_redOpenInvoiceCount->list.isSameList(open)) return m_redOpenInvoiceCount->count;
    int n = 0;
    for (const Invoice& i : open) {
        const auto pill = invoiceStatusPill(i);
        if (pill && pill->color == kInvoiceRed) ++n;
    }
    m_redOpenInvoiceCount = RedOpenInvoices{open, n};
    return n;
}

// Picks one badge per tab. Where a tab has two candidates the more pressing one wins, and their
// numbers are not added up.
std::optional<MainNavBadge> InvoiceViewModel::badgeForTab(InvoiceTabKind kind) const {
    switch (kind) {
    case InvoiceTabKind::abrechenbar:
        // The unseen stale ones when there are any, else the unseen complete ones; never both added.
        if (auto stale = badgeOf(MainNavBadgeTone::success, unseenCount(m_stalePrescriptionIds, m_seenSnapshot.abrechenbarStale)))
            return stale;
        return badgeOf(MainNavBadgeTone::success, unseenCount(m_completedPrescriptionIds, m_seenSnapshot.abrechenbarCompleted));
    case InvoiceTabKind::gkv:
        // A missing IK shows as a red 1 and hides the ready count. With GKV switched off the count
        // decides, and recomputeGkvCounter sets that to 0.
        if (gkvEnabled() && ikMissing()) return badgeOf(MainNavBadgeTone::error, 1);
        return badgeOf(MainNavBadgeTone::success, m_gkvReadyCount);
    case InvoiceTabKind::warten:
        // With two unseen open invoices, one of them red, the tab shows a red 1 and not a green 2.
        if (auto red = badgeOf(MainNavBadgeTone::error, redOpenInvoiceCount())) return red;
        return badgeOf(MainNavBadgeTone::success, unseenCount(currentOpenInvoiceIds(), m_seenSnapshot.openInvoices));
    case InvoiceTabKind::abgeschlossen: {
        // Counted once per closed list and seen state: the tab bar asks on every change.
        const SharedValueList<Invoice>& paid = state().paidInvoices;
        // The seen version belongs to the key because marking invoices as seen changes the count
        // while the list stays the same.
        if (!m_unseenPaidCount || !m_unseenPaidCount->list.isSameList(paid) || m_unseenPaidCount->seenVersion != m_seenVersion)
            m_unseenPaidCount = UnseenPaidInvoices{paid, m_seenVersion, unseenCount(currentPaidInvoiceIds(), m_seenSnapshot.paidInvoices)};
        return badgeOf(MainNavBadgeTone::success, m_unseenPaidCount->count);
    }
    case InvoiceTabKind::kontoeingaenge:
        return badgeOf(MainNavBadgeTone::error, redBankTransactionCount());
    case InvoiceTabKind::einstellungen:
        return std::nullopt;
    }
    return std::nullopt;
}

// Has to follow the choices in badgeForTab: the tone is what tells which of a tab's two counts the
// number stands for.
QString invoiceTabBadgeHint(InvoiceTabKind kind, const MainNavBadge& badge) {
    const int n = badge.count.value_or(0);
    const auto counted = [n](const QString& one, const QString& many) {
        return QString::number(n) + u' ' + (n == 1 ? one : many);
    };
    // The success tone of the lists counts what is new since the tab was last looked at.
    const QString fresh = counted(u"neuer Eintrag seit dem letzten Öffnen des Tabs"_qs,
                                  u"neue Einträge seit dem letzten Öffnen des Tabs"_qs);
    switch (kind) {
    case InvoiceTabKind::abrechenbar:
    case InvoiceTabKind::abgeschlossen: return fresh;
    case InvoiceTabKind::gkv:
        if (badge.tone == MainNavBadgeTone::error) return u"Das Institutionskennzeichen (IK) der Praxis fehlt"_qs;
        return counted(u"abrechnungsbereites Rezept"_qs, u"abrechnungsbereite Rezepte"_qs);
    case InvoiceTabKind::warten:
        if (badge.tone == MainNavBadgeTone::error) return counted(u"überfällige Rechnung"_qs, u"überfällige Rechnungen"_qs);
        return fresh;
    case InvoiceTabKind::kontoeingaenge: return counted(u"Kontoeingang ohne Zuordnung"_qs, u"Kontoeingänge ohne Zuordnung"_qs);
    case InvoiceTabKind::einstellungen: return {};
    }
    return {};
}

// Takes the bare name: "warten" matches the kind whose text is "InvoiceTabKind.warten". An unknown
// name and a tab without a badge both give an invalid QVariant.
QVariant InvoiceViewModel::badgeForTabName(const QString& kind) const {
    for (InvoiceTabKind k : allInvoiceTabKinds()) {
        if (toString(k) != u"InvoiceTabKind."_qs + kind) continue;
        const auto badge = badgeForTab(k);
        if (!badge) return {};
        return QVariantMap{{u"tone"_qs, int(badge->tone)},
                           {u"count"_qs, badge->count.value_or(0)},
                           {u"hint"_qs, invoiceTabBadgeHint(k, *badge)}};
    }
    return {};
}

// ---- "New" entries

bool InvoiceViewModel::isCompletedPrescriptionNew(const PrescriptionWithDetails& p) const {
    return isUnseen(p.prescription.id, m_seenSnapshot.abrechenbarCompleted);
}

bool InvoiceViewModel::isStalePrescriptionNew(const PrescriptionWithDetails& p) const {
    return isUnseen(p.prescription.id, m_seenSnapshot.abrechenbarStale);
}

bool InvoiceViewModel::isBillablePrescriptionNew(const PrescriptionWithDetails& p) const {
    // Stale and complete entries have separate seen sets, so the reason decides which one is
    // asked. A request by the patient and an orphaned stale entry go with the stale ones.
    switch (billableReasonFor(p)) {
    case BillableReason::stale:
    case BillableReason::patientRequest:
    case BillableReason::staleOrphan:
        return isStalePrescriptionNew(p);
    default:
        return isCompletedPrescriptionNew(p);
    }
}

bool InvoiceViewModel::isOpenInvoiceNew(const Invoice& invoice) const { return isUnseen(invoice.id, m_seenSnapshot.openInvoices); }

bool InvoiceViewModel::isPaidInvoiceNew(const Invoice& invoice) const { return isUnseen(invoice.id, m_seenSnapshot.paidInvoices); }

// ---- Seen marks and tab switching

InvoiceTabKind InvoiceViewModel::kindForIndex(int index) const {
    // An index outside the visible tabs falls back to the billable tab: with five tabs, both 9 and
    // -1 give abrechenbar.
    if (index < 0 || std::size_t(index) >= m_tabKinds.size()) return InvoiceTabKind::abrechenbar;
    return m_tabKinds[std::size_t(index)];
}

void InvoiceViewModel::markTabDocumentsAsSeen(int index) {
    if (!m_deps.seen) return;
    // Started and not awaited: the service replaces the bucket by exactly these ids and announces a new
    // snapshot, which lowers the badges.
    switch (kindForIndex(index)) {
    case InvoiceTabKind::abrechenbar:
        (void)m_deps.seen->markAbrechenbarSeen(m_completedPrescriptionIds, m_stalePrescriptionIds);
        break;
    case InvoiceTabKind::warten:
        (void)m_deps.seen->markOpenInvoicesSeen(currentOpenInvoiceIds());
        break;
    case InvoiceTabKind::abgeschlossen:
        (void)m_deps.seen->markPaidInvoicesSeen(currentPaidInvoiceIds());
        break;
    // The badges of these tabs do not depend on seen marks, so there is nothing to store.
    case InvoiceTabKind::gkv:
    case InvoiceTabKind::kontoeingaenge:
    case InvoiceTabKind::einstellungen:
        break;
    }
}

void InvoiceViewModel::setSelectedTabIndex(int index) {
    // Choosing the tab that is already open is not leaving it, so its entries stay new.
    if (index == state().selectedTabIndex) return;
    // Marks the tab being left, not the one being opened, and therefore has to read the old index
    // before the state is replaced.
    markTabDocumentsAsSeen(state().selectedTabIndex);
    InvoiceState next = state();
    next.selectedTabIndex = index;
    setState(std::move(next));
}

void InvoiceViewModel::markCurrentTabSeen() { markTabDocumentsAsSeen(state().selectedTabIndex); }

// ---- Leaving the invoice area

void InvoiceViewModel::attachMainTabsRouter(QObject* router) {
    // A null pointer or an object of another type gives null here, which detaches the current
    // router.
    auto* tabs = qobject_cast<AppRouter*>(router);
    // Attaching the same router twice would otherwise connect the handler a second time.
    if (tabs && tabs == m_mainTabsRouter && m_mainRouteName == invoiceRouteName()) return;
    const bool changed = tabs != m_mainTabsRouter;
    // Without this, tab changes of the former router would still reach the handler.
    if (m_mainTabsRouter) disconnect(m_mainTabsRouter, nullptr, this, nullptr);
    m_mainTabsRouter = tabs;
    m_mainRouteName = invoiceRouteName();
    // Records the starting point, so that the first signal is compared with what was really shown
    // when the router was attached.
    m_mainInvoiceTabWasActive = isMainInvoiceTabActive();
    if (tabs) connect(tabs, &AppRouter::selectedTabChanged, this, &InvoiceViewModel::handleMainTabsChanged);
    if (changed) Q_EMIT mainTabsRouterChanged();
}

QObject* InvoiceViewModel::mainTabsRouter() const { return m_mainTabsRouter.data(); }

bool InvoiceViewModel::isMainInvoiceTabActive() const {
    // Without a router the area counts as shown, so no leaving is detected.
    if (!m_mainTabsRouter || !m_mainRouteName) return true;
    // The top route stands in while the router reports no selected tab.
    const QString shown = m_mainTabsRouter->selectedTab().isEmpty() ? m_mainTabsRouter->topRouteName()
                                                                    : m_mainTabsRouter->selectedTab();
    return shown == *m_mainRouteName;
}

void InvoiceViewModel::handleMainTabsChanged() {
    if (isDisposed()) return;
    const bool active = isMainInvoiceTabActive();
    // Only the step from shown to not shown marks anything. Going on from the calendar to the
    // patients leaves the marks alone, even if new invoices have arrived since. All visible tabs
    // are marked, not just the selected one.
    if (m_mainInvoiceTabWasActive && !active)
        for (int i = 0; i < int(m_tabKinds.size()); ++i) markTabDocumentsAsSeen(i);
    m_mainInvoiceTabWasActive = active;
}

}  // namespace halvex
