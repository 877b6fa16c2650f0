/*
 * Feeds the services catalogue page. Streams of treatments, service blocks, block items,
 * therapists, office and permissions each replace their own part of one LeistungenState, and
 * tabs() and rows() are computed on call from that state and the search text. Writes take the
 * other direction, through the functions in Dependencies: a delete or import here leaves the lists
 * in the state alone, and they change when a stream delivers a new list. Coroutines that outlast
 * the page work on copies taken before their first suspension. The copying of sport-like
 * treatments into sport therapies waits for both a finished base load and a non-empty treatment
 * list, whichever comes last.
 */
#include "ui/office/screens/leistungen/leistungen_view_model.h"

#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "data/billing/money/money_format.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/default_treatment_import/default_treatment_import.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/main/main_nav_badges.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <QPointer>

#include <algorithm>

namespace halvex {

namespace {

// The therapy type as stored in a treatment. kSportTab below has the same text but is a tab id, so
// changing one must not silently change the other.
const QString kSport = u"sporttherapie"_qs;
const QString kTreatmentsTab = u"behandlungen"_qs;
const QString kSportTab = u"sporttherapie"_qs;
const QString kBlocksTab = u"heilpraktiker"_qs;
constexpr int kTreatmentIcon = 0xE3F3;  // healing
constexpr int kSportIcon = 0xEB43;      // fitness_center
constexpr int kBlockIcon = 0xEB4C;      // spa

// Splits the catalogue in two: whatever does not have exactly this type falls to the physio side,
// because physioTreatments() is the complement of sportTreatments().
bool isSport(const Treatment& t) { return t.therapyType.value() == kSport; }

// Only the text is lowered, so the query must already be in lower case: "Mas" would never be
// found, "mas" is found in "Massage". query() delivers it that way.
bool matches(const QString& text, const QString& query) { return text.toLower().contains(query); }
// An absent text is treated as an empty one, so it matches no query but the empty one.
bool matches(const std::optional<QString>& text, const QString& query) { return matches(text.value_or(QString()), query); }

// The article "die" is fixed, so `kind` must be a feminine noun, as "Behandlung" and
// "Sporttherapie" are. The service block takes "den" and has its own sentence in rows().
QString deleteMessage(const QString& kind, const QString& name) {
    return u"Möchtest du die "_qs + kind + u' ' + name +
           u" wirklich löschen?\nEin Verweis auf diese Behandlung bleibt in bestehenden Terminen erhalten."_qs;
}

// Compares field by field. A field left out here would let two states that differ only in it count
// as equal, so a new field of the block that matters to the page belongs in this list.
bool sameBlock(const HeilpraktikerServiceBlock& a, const HeilpraktikerServiceBlock& b) {
    return a.id == b.id && a.name == b.name && a.officeId == b.officeId && a.deleted == b.deleted;
}

// The same rule as for sameBlock(), with price and sortOrder included because rows() sums the one
// and sorts by the other.
bool sameItem(const HeilpraktikerServiceBlockItem& a, const HeilpraktikerServiceBlockItem& b) {
    return a.id == b.id && a.blockId == b.blockId && a.officeId == b.officeId && a.type == b.type && a.code == b.code &&
           a.name == b.name && a.priceCents == b.priceCents && a.isAnalog == b.isAnalog && a.sortOrder == b.sortOrder &&
           a.deleted == b.deleted;
}

}  // namespace

// std::equal gets both ends of both ranges, so lists of different length are unequal and are not
// read past their end. Order counts as well: the same blocks in another order make another state.
// Therapists that have not arrived differ from an empty list of them.
bool operator==(const LeistungenState& a, const LeistungenState& b) {
    return a.treatments == b.treatments &&
           std::equal(a.serviceBlocks.begin(), a.serviceBlocks.end(), b.serviceBlocks.begin(), b.serviceBlocks.end(),
                      sameBlock) &&
           std::equal(a.serviceBlockItems.begin(), a.serviceBlockItems.end(), b.serviceBlockItems.begin(),
                      b.serviceBlockItems.end(), sameItem) &&
           a.therapists == b.therapists && a.roomManagementEnabled == b.roomManagementEnabled &&
           a.showFilter == b.showFilter && a.filteredInitialConsultation == b.filteredInitialConsultation &&
           a.canEdit == b.canEdit;
}

// Prints the sizes of the lists, not their contents, and "null" while the therapists have not
// arrived. Each arg() fills the lowest marker left, so the calls must keep the order of %1 to %8.
QString LeistungenState::toString() const {
    return u"LeistungenState(treatments: %1, serviceBlocks: %2, serviceBlockItems: %3, therapists: %4, "
           "roomManagementEnabled: %5, showFilter: %6, filteredInitialConsultation: %7, canEdit: %8)"_qs.arg(treatments.size())
        .arg(serviceBlocks.size())
        .arg(serviceBlockItems.size())
        .arg(therapists ? QString::number(therapists->size()) : u"null"_qs)
        .arg(roomManagementEnabled)
        .arg(showFilter)
        .arg(filteredInitialConsultation)
        .arg(canEdit);
}

int emptyLeistungenCategoryCount(bool hasPhysioTreatments, bool hasSportTherapies, bool hasServiceBlocks,
                                 const TherapistRoleUsage& usage) {
    return emptyLeistungenCategoryCount(hasServiceBlocks, hasSportTherapies, hasPhysioTreatments, usage.usesTreatments(),
                                        usage.usesSportTherapies(), usage.usesServiceBlocks());
}

// The functions hold a pointer or reference to the services, not a copy, so both services must
// outlive the Dependencies and the tasks started from them. Block items, permissions, base load,
// editors and toast are not set here; registryDependencies() adds all of these but the toast.
LeistungenViewModel::Dependencies LeistungenViewModel::entityDependencies(UniversalEntityService& entities,
                                                                       OfficeService& office) {
    Dependencies d;
    d.treatments = entities.observe<Treatment>();
    d.serviceBlocks = entities.observe<HeilpraktikerServiceBlock>();
    d.therapists = entities.observe<Therapist>();
    // This lambda is itself a coroutine, so its capture lives in the function object and not in
    // the coroutine's frame. The function object must therefore stay alive until the task ends;
    // runSeeding() keeps its own copy for that.
    d.allTreatmentsIncludingDeleted = [entities = &entities]() -> QCoro::Task<std::vector<Treatment>> {
        // Takes one list and stops. If the stream brings no value, the result is an empty list.
        co_return (co_await entities->observeAllIncludingDeleted<Treatment>().first()).value_or(std::vector<Treatment>{});
    };
    // Asks only whether such a row exists, so one id is enough. An answer that is not an array
    // counts as "none".
    d.remoteHasSportTherapy = [entities = &entities]() -> QCoro::Task<bool> {
        const Json rows = co_await entities->client()
                              .from(u"treatment"_qs)
                              .select(u"id"_qs)
                              .eq(u"therapy_type"_qs, "sporttherapie")
                              .limit(1)
                              .rows();
        co_return rows.is_array() && !rows.empty();
    };
    d.addTreatment = [entities = &entities](Treatment t) -> QCoro::Task<bool> {
        co_return (co_await entities->add(std::move(t))).has_value();
    };
    d.deleteTreatment = [&entities](qint64 id) { return entities.delete_<Treatment>(id); };
    d.deleteServiceBlock = [&entities](qint64 id) { return entities.delete_<HeilpraktikerServiceBlock>(id); };
    d.importDefaultTreatments = [&entities](std::vector<Treatment> existing, qint64 officeId) {
        return importDefaultTreatments(entities, std::move(existing), officeId);
    };
    d.importDefaultSportTherapies = [&entities](qint64 officeId, std::vector<Treatment> existing) {
        return importDefaultSportTherapies(entities, officeId, std::move(existing));
    };
    d.office = office.observeOffice();
    d.getOfficeId = [&office] { return office.getOfficeId(); };
    return d;
}

// Every stream gets either its service or an ended stream, so the constructor can listen to all
// the data streams without asking which services exist.
LeistungenViewModel::Dependencies LeistungenViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    // Without these two services the write functions stay unset as well: a delete then ends in its
    // failure toast and an import in "no backend".
    if (registry.isReady<UniversalEntityService>() && registry.isRegistered<OfficeService>()) {
        d = entityDependencies(registry.get<UniversalEntityService>(), registry.get<OfficeService>());
    } else {
        d.treatments = endedStream<std::vector<Treatment>>();
        d.serviceBlocks = endedStream<std::vector<HeilpraktikerServiceBlock>>();
        d.therapists = endedStream<std::vector<Therapist>>();
        d.office = endedStream<std::optional<Office>>();
    }
    // Without the permission service no rights arrive, canEdit keeps its initial false and the
    // catalogue can only be read.
    d.permissions = registry.isReady<PermissionService>() ? registry.get<PermissionService>().observe()
                                                          : endedStream<OfficePermissions>();
    d.serviceBlockItems = registry.isRegistered<db::HeilpraktikerServiceBlockItemDao>()
                              ? registry.get<db::HeilpraktikerServiceBlockItemDao>().observeAll()
                              : endedStream<std::vector<HeilpraktikerServiceBlockItem>>();
    // If this service is absent, baseLoadDone stays unset and the sport therapy seeding does not
    // start.
    if (registry.isRegistered<SubscriptionService>()) {
        auto& subscription = registry.get<SubscriptionService>();
        d.baseLoadDone = [&subscription] { return subscription.baseLoadDone(); };
        d.baseLoadChanges = subscription.baseLoadDoneChanges();
    }
    d.openTreatment = [](QObject* context, std::optional<Treatment> treatment, std::optional<QString> therapyType) {
        (void)pushRoute(context, routeTo(AddOrUpdateTreatmentRouteArgs{.treatment = std::move(treatment),
                                                                        .therapyType = std::move(therapyType)}));
    };
    d.openServiceBlock = [](QObject* context, std::optional<HeilpraktikerServiceBlock> block) {
        (void)pushRoute(context, routeTo(ServiceBlockEditorRouteArgs{.block = std::move(block)}));
    };
    return d;
}

LeistungenViewModel::LeistungenViewModel(QObject* parent) : LeistungenViewModel(registryDependencies(), parent) {}

// The base class is built before the members, so deps.toast is read before deps is moved into
// m_deps.
LeistungenViewModel::LeistungenViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<LeistungenState>(LeistungenState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // As in the listeners below, the current state is copied, one part replaced and the whole set
    // again, so the streams may deliver in any order without undoing each other. The list also
    // goes to the seeding, for the case that the base load finished before the treatments came.
    listenTo(m_deps.treatments, [this](const std::vector<Treatment>& list) {
        LeistungenState next = state();
        next.treatments = list;
        setState(std::move(next));
        (void)maybeSeedSportTherapyDefaults(list);
    }, errorToast(u"Laden der Behandlungen fehlgeschlagen."_qs));
    listenTo(m_deps.serviceBlocks, [this](const std::vector<HeilpraktikerServiceBlock>& list) {
        LeistungenState next = state();
        next.serviceBlocks = list;
        setState(std::move(next));
    }, errorToast(u"Laden der Leistungsblöcke fehlgeschlagen."_qs));
    listenTo(m_deps.serviceBlockItems, [this](const std::vector<HeilpraktikerServiceBlockItem>& list) {
        LeistungenState next = state();
        next.serviceBlockItems = list;
        setState(std::move(next));
    }, errorToast(u"Laden der Block-Positionen fehlgeschlagen."_qs));
    // The first delivery turns the therapists from "not there yet" into a list, even when that
    // list is empty; roleUsage() treats the two differently.
    listenTo(m_deps.therapists, [this](const std::vector<Therapist>& list) {
        LeistungenState next = state();
        next.therapists = list;
        setState(std::move(next));
    }, errorToast(u"Laden der Therapeuten fehlgeschlagen."_qs));
    // No office and an office whose flag is not set both count as room management being off. An
    // office change that leaves the flag as it was sets no state.
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        const bool enabled = office && office->roomManagementEnabled.value_or(false);
        if (enabled == state().roomManagementEnabled) return;
        LeistungenState next = state();
        next.roomManagementEnabled = enabled;
        setState(std::move(next));
    });
    // canEdit starts as false, so the actions stay closed until rights with officeSettings arrive.
    // A later withdrawal closes them again.
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        const bool canEdit = rights.can(OfficePermission::officeSettings);
        if (canEdit == state().canEdit) return;
        LeistungenState next = state();
        next.canEdit = canEdit;
        setState(std::move(next));
    });
    // Covers the other order, in which the treatments came before the base load was done. The
    // delivered bool is ignored, since maybeSeedSportTherapyDefaults() asks baseLoadDone() itself.
    if (m_deps.baseLoadDone)
        m_baseLoad = m_deps.baseLoadChanges.listen(this, [this](const bool&) {
            if (!isDisposed()) (void)maybeSeedSportTherapyDefaults(state().treatments);
        });
    // The search text is not part of LeistungenState, so typing changes no state. The notification
    // has to be sent by hand, as the filtered rows depend on the text.
    connect(&m_search, &TextController::textChanged, this, [this] {
        Q_EMIT queryChanged();
        notifyStateChanged();
    });
}

// m_baseLoad is held apart from the listenTo() subscriptions, so it is let go here, before the
// base class disposes of the rest.
void LeistungenViewModel::dispose() {
    m_baseLoad = Subscription();
    StateViewModel<LeistungenState>::dispose();
}

// "  Mass " becomes "mass". A text of blanks alone becomes empty, which the filters take as no
// search.
QString LeistungenViewModel::query() const { return m_search.text().trimmed().toLower(); }

std::vector<Treatment> LeistungenViewModel::physioTreatments() const {
    std::vector<Treatment> out;
    for (const Treatment& t : state().treatments)
        if (!isSport(t)) out.push_back(t);
    return out;
}

std::vector<Treatment> LeistungenViewModel::sportTreatments() const {
    std::vector<Treatment> out;
    for (const Treatment& t : state().treatments)
        if (isSport(t)) out.push_back(t);
    return out;
}

// Both filters must pass, while the search is content with name or short name. With the
// initial-consultation filter on, the search "mt" drops a treatment with the short name "MT"
// unless it is an initial consultation.
std::vector<Treatment> LeistungenViewModel::filteredTreatments() const {
    const QString q = query();
    std::vector<Treatment> out;
    for (const Treatment& t : physioTreatments()) {
        if (state().filteredInitialConsultation && !t.initialConsultation) continue;
        if (!q.isEmpty() && !matches(t.name, q) && !matches(t.shortName, q)) continue;
        out.push_back(t);
    }
    return out;
}

// Applies the search only; the initial-consultation filter belongs to the treatments tab.
std::vector<Treatment> LeistungenViewModel::filteredSportTreatments() const {
    const QString q = query();
    std::vector<Treatment> out;
    for (const Treatment& t : sportTreatments())
        if (q.isEmpty() || matches(t.name, q) || matches(t.shortName, q)) out.push_back(t);
    return out;
}

// A block is found by its own name or by one of its items that is not deleted, and is then
// returned whole. A block without an id can be found by its name only, as no item can be tied to
// it.
std::vector<HeilpraktikerServiceBlock> LeistungenViewModel::filteredServiceBlocks() const {
    const QString q = query();
    if (q.isEmpty()) return state().serviceBlocks;
    std::vector<HeilpraktikerServiceBlock> out;
    for (const HeilpraktikerServiceBlock& b : state().serviceBlocks) {
        bool found = matches(b.name, q);
        for (const auto& item : state().serviceBlockItems) {
            if (found) break;
            found = !item.deleted && b.id && item.blockId == *b.id && matches(item.name, q);
        }
        if (found) out.push_back(b);
    }
    return out;
}

// Until the therapists arrive, a default TherapistRoleUsage decides which tabs show; after that
// even an empty list goes through fromTherapists().
TherapistRoleUsage LeistungenViewModel::roleUsage() const {
    return state().therapists ? TherapistRoleUsage::fromTherapists(*state().therapists) : TherapistRoleUsage{};
}

// Tabs follow the therapists' roles, not the entries: a category in use without entries still gets
// its tab, marked by an error badge. The count is always 1, a mark rather than a number of
// entries. The check uses the unfiltered lists, so a search without hits raises no badge.
QVariantList LeistungenViewModel::tabs() const {
    const TherapistRoleUsage usage = roleUsage();
    const auto tab = [](const QString& id, const QString& label, int icon, bool missing) {
        QVariant badge;
        if (missing) badge = QVariantMap{{u"tone"_qs, int(MainNavBadgeTone::error)}, {u"count"_qs, 1}};
        return QVariantMap{{u"id"_qs, id}, {u"label"_qs, label}, {u"icon"_qs, icon}, {u"badge"_qs, badge}};
    };
    QVariantList out;
    if (usage.usesTreatments()) out << tab(kTreatmentsTab, u"Behandlungen"_qs, kTreatmentIcon, treatmentsMissing());
    if (usage.usesSportTherapies()) out << tab(kSportTab, u"Sporttherapie"_qs, kSportIcon, sportTherapiesMissing());
    if (usage.usesServiceBlocks()) out << tab(kBlocksTab, u"Heilpraktiker"_qs, kBlockIcon, serviceBlocksMissing());
    return out;
}

QVariantList LeistungenViewModel::rows(const QString& tabId) const {
    QVariantList out;
    if (tabId == kBlocksTab) {
        // The items in the order they were saved in.
        std::vector<HeilpraktikerServiceBlockItem> items = state().serviceBlockItems;
        // Sorts a copy, since the state is read-only here. The stable sort keeps items with equal
        // sortOrder in the order of the stream, so the subtitle does not change between calls.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
        for (const HeilpraktikerServiceBlock& b : filteredServiceBlocks()) {
            QStringList names;
            qint64 total = 0;
            int count = 0;
            for (const auto& item : items) {
                // Deleted items count neither for the price nor for the number, and a block
                // without an id gets no items at all.
                if (item.deleted || !b.id || item.blockId != *b.id) continue;
                total += item.priceCents;
                ++count;
                // An unnamed item is left out of the subtitle but still counts. Items "A" at 2000
                // cents and "" at 1500 give the subtitle "A", itemCount 2 and priceCents 3500.
                if (!item.name.trimmed().isEmpty()) names << item.name;
            }
            // An entry without an id is shown with 0. openEntry() compares with the real id, so
            // such a row finds no entry of its own.
            const qint64 id = b.id.value_or(0);
            out << QVariantMap{{u"id"_qs, id},
                               {u"tag"_qs, u"service_block_"_qs + QString::number(id)},
                               {u"title"_qs, b.name},
                               {u"subtitle"_qs, names.join(u", "_qs)},
                               {u"itemCount"_qs, count},
                               {u"priceCents"_qs, total},
                               {u"priceText"_qs, formatPriceListCents(total)},
                               {u"dialogTitle"_qs, u"Leistungsblock löschen"_qs},
                               {u"dialogMessage"_qs, u"Möchtest du den Leistungsblock "_qs + b.name + u" wirklich löschen?"_qs}};
        }
        return out;
    }
    // Any id other than the blocks and sport tabs is answered with the treatments.
    const bool sport = tabId == kSportTab;
    for (const Treatment& t : sport ? filteredSportTreatments() : filteredTreatments()) {
        const QString shortName = t.shortName.value_or(QString()).trimmed();
        QStringList parts;
        if (!shortName.isEmpty()) parts << shortName;
        // The marks are for the treatments tab only, and "Nur Raum" also needs room management to
        // be on. Short name "MT" and an initial consultation give "MT · Erstgespräch".
        if (!sport && state().roomManagementEnabled && t.withoutTherapist) parts << u"Nur Raum"_qs;
        if (!sport && t.initialConsultation) parts << u"Erstgespräch"_qs;
        const QString kind = sport ? u"Sporttherapie"_qs : u"Behandlung"_qs;
        const qint64 id = t.id.value_or(0);
        // shortName is for display and shows "-" when there is none; sortShortName carries the
        // stored text, so the dash does not take part in sorting.
        out << QVariantMap{{u"id"_qs, id},
                           {u"tag"_qs, u"treatment_"_qs + QString::number(id)},
                           {u"title"_qs, t.name},
                           {u"subtitle"_qs, parts.join(u" · "_qs)},
                           {u"shortName"_qs, shortName.isEmpty() ? u"-"_qs : shortName},
                           {u"sortShortName"_qs, t.shortName.value_or(QString())},
                           {u"withoutTherapist"_qs, t.withoutTherapist},
                           {u"priceCents"_qs, t.priceCents},
                           {u"priceText"_qs, formatPriceListCents(t.priceCents)},
                           {u"dialogTitle"_qs, kind + u" löschen"_qs},
                           {u"dialogMessage"_qs, deleteMessage(kind, t.name)}};
    }
    return out;
}

// An opened filter bar (showFilter) does not count, as it hides no rows by itself.
bool LeistungenViewModel::narrowed(const QString& tabId) const {
    return !query().isEmpty() || (tabId == kTreatmentsTab && state().filteredInitialConsultation);
}

// The treatments tab looks at all treatments, not only the physio ones. With a single sport
// therapy and nothing else, that tab has the missing badge but its toolbar offers no import.
bool LeistungenViewModel::toolbarImport(const QString& tabId) const {
    if (!state().canEdit) return false;
    if (tabId == kTreatmentsTab) return state().treatments.empty();
    if (tabId == kSportTab) return sportTreatments().empty();
    return false;
}

// The state is copied into setState() and not moved, because the caller gets the same value back.
LeistungenState LeistungenViewModel::toggleFilter() {
    LeistungenState next = state();
    next.showFilter = !next.showFilter;
    setState(next);
    return next;
}

LeistungenState LeistungenViewModel::setInitialConsultationFilter(bool value) {
    LeistungenState next = state();
    next.filteredInitialConsultation = value;
    setState(next);
    return next;
}

// Looks the id up in the full lists, so an entry opens even if the search has meanwhile hidden it.
// An unknown id opens nothing.
void LeistungenViewModel::openEntry(const QString& tabId, qint64 id) {
    if (!state().canEdit) return;
    if (tabId == kBlocksTab) {
        for (const auto& b : state().serviceBlocks)
            if (b.id == id && m_deps.openServiceBlock) m_deps.openServiceBlock(context(), b);
        return;
    }
    for (const auto& t : state().treatments)
        if (t.id == id && m_deps.openTreatment)
            m_deps.openTreatment(context(), t, tabId == kSportTab ? kSport : u"physiotherapie"_qs);
}

// The sport tab hands its therapy type to the editor; from the treatments tab the type stays open.
void LeistungenViewModel::create(const QString& tabId) {
    if (!state().canEdit) return;
    if (tabId == kBlocksTab) {
        if (m_deps.openServiceBlock) m_deps.openServiceBlock(context(), std::nullopt);
    } else if (m_deps.openTreatment) {
        m_deps.openTreatment(context(), std::nullopt, tabId == kSportTab ? std::optional(kSport) : std::nullopt);
    }
}

// The right to edit is checked here, not in deleteTreatment() or deleteServiceBlock(), so a direct
// caller of those must check it. The task is dropped on purpose: it runs on and tells its outcome
// by toast.
void LeistungenViewModel::remove(const QString& tabId, qint64 id) {
    if (!state().canEdit) return;
    if (tabId == kBlocksTab)
        (void)deleteServiceBlock(id);
    else
        (void)deleteTreatment(id);
}

// A tab without defaults, such as the service blocks, does nothing.
void LeistungenViewModel::importDefaults(const QString& tabId) {
    if (!state().canEdit) return;
    if (tabId == kTreatmentsTab) (void)importDefaultTreatmentsAction();
    if (tabId == kSportTab) (void)importSportTherapyDefaultsAction();
}

QCoro::Task<void> LeistungenViewModel::deleteTreatment(qint64 id) {
    return deleteWithToast(m_deps.deleteTreatment, id, u"treatment"_qs, u"Behandlung wurde gelöscht."_qs,
                           u"Behandlung konnte nicht gelöscht werden."_qs);
}

QCoro::Task<void> LeistungenViewModel::deleteServiceBlock(qint64 id) {
    return deleteWithToast(m_deps.deleteServiceBlock, id, u"service block"_qs, u"Leistungsblock wurde gelöscht."_qs,
                           u"Leistungsblock konnte nicht gelöscht werden."_qs);
}

// The parameters are taken by value so that they live in the coroutine's frame. With `deleteRow`
// copied this way, the deletion does not depend on m_deps after the first suspension.
QCoro::Task<void> LeistungenViewModel::deleteWithToast(std::function<QCoro::Task<bool>(qint64)> deleteRow, qint64 id,
                                                       QString what, QString deleted, QString failed) {
    // Toast and context are fetched before the co_await, since the view model may be gone
    // afterwards; from there on no member is touched. The QPointer turns null if the context
    // object is destroyed.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool ok = false;
    try {
        // An unset function, a result of false and an exception all leave ok at false and end in
        // the same failure toast; only the exception is logged.
        ok = deleteRow && co_await deleteRow(id);
    } catch (const std::exception& e) {
        debugLog(u"❌ delete "_qs + what + u" failed: "_qs + QString::fromUtf8(e.what()));
    }
    if (ok)
        toasts->logInfo(where, deleted);
    else
        toasts->logError(where, failed);
}

// The lambda reads the treatments when it is called, after the office id has arrived, so it
// compares with the current list. It uses `this`, which importWithToast() guards just before the
// call. With the dependency unset, `import` stays empty and is reported as a failure.
QCoro::Task<void> LeistungenViewModel::importDefaultTreatmentsAction() {
    std::function<QCoro::Task<int>(qint64)> import;
    if (m_deps.importDefaultTreatments)
        import = [this](qint64 officeId) { return m_deps.importDefaultTreatments(state().treatments, officeId); };
    co_await importWithToast(std::move(import), u"importDefaultTreatments"_qs, u"Standardbehandlungen konnten nicht geladen werden."_qs,
                             [](int added) { return QString::number(added) + u" Standardbehandlungen importiert."_qs; },
                             u"Alle Standardbehandlungen sind bereits vorhanden."_qs);
}

QCoro::Task<void> LeistungenViewModel::importSportTherapyDefaultsAction() {
    std::function<QCoro::Task<int>(qint64)> import;
    if (m_deps.importDefaultSportTherapies)
        import = [this](qint64 officeId) { return m_deps.importDefaultSportTherapies(officeId, state().treatments); };
    co_await importWithToast(std::move(import), u"importDefaultSportTherapies"_qs,
                             u"Standard-Sporttherapien konnten nicht geladen werden."_qs,
                             [](int added) { return QString::number(added) + u" Sporttherapie-Behandlung(en) hinzugefügt."_qs; },
                             u"Keine passenden Standard-Sporttherapien gefunden."_qs);
}

QCoro::Task<void> LeistungenViewModel::importWithToast(std::function<QCoro::Task<int>(qint64)> import, QString what,
                                                       QString failed, std::function<QString(int)> addedText,
                                                       QString noneText) {
    // A second start during a running import returns at once and without a toast. The flag is set
    // before the first suspension, so two quick clicks cannot both get through.
    if (m_importing) co_return;
    m_importing = true;
    OwnerGuard<LeistungenViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::optional<int> added;
    QString failure;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed call.
        if (!m_deps.getOfficeId || !import) throw std::runtime_error("no backend");
        const qint64 officeId = co_await m_deps.getOfficeId();
        // The import functions reach into the view model, so they may be called only while it
        // still exists.
        if (!self) co_return;
        added = co_await import(officeId);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // No count means failure, as distinct from a count of 0. This part uses locals only and comes
    // before the check of `self`, so a failure is told even after the view model has gone.
    if (!added) {
        debugLog(u"❌ "_qs + what + u" failed: "_qs + failure);
        toasts->logError(where, failed);
    }
    // m_importing is a member and must not be written once the view model is gone.
    if (!self) co_return;
    m_importing = false;
    // A count of 5 gives "5 Standardbehandlungen importiert." for the treatments; 0 gives
    // noneText, as there was nothing left to add.
    if (added && *added != 0) {
        toasts->logInfo(where, addedText(*added));
    } else if (added) {
        toasts->logInfo(where, noneText);
    }
}

// Called from two listeners, so the order of checks matters: calls that come too early or with an
// empty list return before m_seeded is set and do not use up the one attempt. It is set before the
// co_await, so a list arriving during the seeding starts no second run. After a failure it stays
// set, and this view model does not try again.
QCoro::Task<void> LeistungenViewModel::maybeSeedSportTherapyDefaults(std::vector<Treatment> treatments) {
    if (m_seeded) co_return;
    if (!m_deps.baseLoadDone || !m_deps.baseLoadDone()) co_return;
    if (treatments.empty()) co_return;
    m_seeded = true;
    try {
        co_await runSeeding(std::move(treatments));
    } catch (const std::exception& e) {
        debugLog(u"❌ Sporttherapie-Defaults konnten nicht angelegt werden: "_qs + QString::fromUtf8(e.what()));
    }
}

// Goes from cheap to costly: first the local list, then the candidates, and the backend only when
// there is something to copy. An exception ends the run and is logged by
// maybeSeedSportTherapyDefaults().
QCoro::Task<void> LeistungenViewModel::runSeeding(std::vector<Treatment> treatments) {
    // The calls are taken now: the seeding runs to its end when the screen goes meanwhile.
    const auto allIncludingDeleted = m_deps.allTreatmentsIncludingDeleted;
    const auto remoteHasSportTherapy = m_deps.remoteHasSportTherapy;
    const auto officeIdOf = m_deps.getOfficeId;
    const auto addTreatment = m_deps.addTreatment;
    // The backend check is optional and is skipped when unset; the other three are needed to read,
    // to assign and to store the copies.
    if (!allIncludingDeleted || !officeIdOf || !addTreatment) throw std::runtime_error("no backend");
    const std::vector<Treatment> all = co_await allIncludingDeleted();
    // One sport therapy is enough to stop, even a deleted one. Otherwise the copies would come
    // back after someone had deleted them all.
    for (const Treatment& t : all)
        if (isSport(t)) co_return;
    std::vector<Treatment> selected;
    for (const Treatment& t : treatments)
        if (!t.deleted && !isSport(t) && isSportTherapyLikeName(t.name, t.shortName)) selected.push_back(t);
    if (selected.empty()) co_return;
    // Another device may have seeded since the local list was read.
    if (remoteHasSportTherapy && co_await remoteHasSportTherapy()) co_return;
    const qint64 officeId = co_await officeIdOf();
    for (const Treatment& t : selected) {
        // A new entry without an id, next to the original, which stays as it is. Name, short name,
        // duration and price are taken over; the room-only and initial-consultation marks are
        // cleared, as they belong to the treatments tab.
        Treatment copy{.name = t.name,
                       .shortName = t.shortName,
                       .duration = t.duration,
                       .officeId = officeId,
                       .withoutTherapist = false,
                       .priceCents = t.priceCents,
                       .initialConsultation = false,
                       .therapyType = kSport,
                       .deleted = false};
        // The copies are added one after another and the first failure ends the run: if the second
        // of three fails, the first stays and the third is not tried.
        if (!co_await addTreatment(std::move(copy))) throw std::runtime_error("add failed");
    }
    debugLog(u"✅ "_qs + QString::number(selected.size()) + u" Sporttherapie-Default(s) aus Behandlungen übernommen."_qs);
}

}  // namespace halvex
