// The therapist page's frame: its route, title and breadcrumb, header, tabs with their badges, the bottom
// bar by tab and state, and Esc.
#include "ui/office/screens/therapists/detail/therapist_detail_page.h"

#include "core/clock.h"
#include "ui/office/screens/therapists/detail/absencesection/absence_rows.h"
#include "ui/office/screens/therapists/detail/therapist_detail_sections.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/main_nav_badge.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace halvex {

namespace {

// Builds one map of plain values from the view model for the QML frame and passes the frame's
// actions back. open() connects state, change and text signals to refresh(), which gathers section
// values, tabs, bottom bar and absences and sends `changed` if the map differs from the last one.
// Actions go to the view model, and their effect returns through those same signals. The tab index
// is clamped once per refresh, so the marked tab and the bar belong together. After disposal
// refresh() does nothing and the last map stays readable.
struct TabLook {
    int icon = 0;
    bool rounded = false;
};

// Where just the icon is given, `rounded` keeps its default of false. A value outside the
// enumerators falls through to icon 0.
TabLook tabLook(TherapistDetailTab tab) {
    switch (tab) {
        case TherapistDetailTab::stammdaten: return {0xEA67};
        case TherapistDetailTab::arbeitszeiten: return {0xEFD6};
        case TherapistDetailTab::abwesenheiten: return {0xE615};
        case TherapistDetailTab::behandlungen: return {0xF2C2, true};
        case TherapistDetailTab::heilpraktiker: return {0xF7FE};
    }
    return {};
}

// The tab at the index the frame shows (the view model's index kept inside the tabs present).
std::optional<TherapistDetailTab> shownTabKind(const TherapistDetailViewModel& vm, int shownTab) {
    const std::vector<TherapistDetailTab> tabs = vm.tabs();
    // The range is checked while the index is still signed; a negative one converted to size_t
    // would turn into a huge position.
    if (tabs.empty() || shownTab < 0 || shownTab >= int(tabs.size())) return std::nullopt;
    return tabs[std::size_t(shownTab)];
}

// An index the view model holds can lie beyond the tabs present: 4 with four tabs gives 3. No tabs
// gives 0 without calling std::clamp, whose upper bound of -1 would lie below the lower one.
int clampedTab(const TherapistDetailViewModel& vm) {
    const int count = int(vm.tabs().size());
    return count == 0 ? 0 : std::clamp(vm.activeTab(), 0, count - 1);
}

// Adds icon and badge look to the view model's own tab list. Entry i of the `tabs` property and
// entry i of tabs() are taken as the same tab, so both must keep one order.
QVariantList frameTabs(const TherapistDetailViewModel& vm) {
    QVariantList out;
    const std::vector<TherapistDetailTab> kinds = vm.tabs();
    const QVariantList listed = vm.property("tabs").toList();
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (int i = 0; i < listed.size() && i < int(kinds.size()); ++i) {
        QVariantMap tab = listed[i].toMap();
        const TabLook look = tabLook(kinds[std::size_t(i)]);
        tab[u"icon"_qs] = look.icon;
        tab[u"iconRounded"_qs] = look.rounded;
        if (tab[u"badge"_qs].isValid() && !tab[u"badge"_qs].isNull()) {
            QVariantMap badge = tab[u"badge"_qs].toMap();
            badge[u"hint"_qs] = badge[u"text"_qs];
            badge[u"tone"_qs] = int(MainNavBadgeTone::error);
            tab[u"badge"_qs] = badge;
        }
        out << tab;
    }
    return out;
}

// A button that is none still yields all three keys, with an empty action, so the view can read
// them without testing for their presence.
QVariantMap actionValue(const TherapistPageAction& a) {
    return {{u"action"_qs, a.action}, {u"label"_qs, a.label}, {u"icon"_qs, a.icon}};
}

}  // namespace

// Picks the buttons from the record, the tab and the rights, in that order. On the master data tab
// edit mode gives save and cancel, otherwise managing rights give edit, and without them the bar
// is empty.
TherapistPageBar therapistPageBar(const TherapistDetailViewModel& vm, int shownTab) {
    const TherapistDetailState& s = vm.state();
    const bool manage = vm.canManageThisTherapist();
    // The action stays "save" while a save runs; the label alone changes.
    const TherapistPageAction save{u"save"_qs, vm.isSaving() ? u"Speichert..."_qs : u"Speichern"_qs, 0xE161};
    // Has to come before the tab lookup: a page without a therapist shows no tabs, so the lookup
    // would return an empty bar and the new record could not be saved.
    if (!s.hasTherapist()) return {.primary = save};
    const std::optional<TherapistDetailTab> tab = shownTabKind(vm, shownTab);
    if (!tab) return {};
    switch (*tab) {
        case TherapistDetailTab::stammdaten:
            // Edit mode is tested before the rights, so an edit under way keeps its save and
            // cancel buttons if the rights change meanwhile.
            if (s.editMode) return {.primary = save, .cancel = {u"cancel"_qs, u"Abbrechen"_qs, 0xE5CD}};
            if (manage) return {.primary = {u"edit"_qs, u"Bearbeiten"_qs, 0xF097}};
            return {};
        case TherapistDetailTab::abwesenheiten:
            if (!manage) return {};
            return {.primary = {u"absence"_qs,
                                vm.absencesAreRequestOnly() ? u"Abwesenheit beantragen"_qs : u"Abwesenheit erstellen"_qs,
                                0xE615}};
        case TherapistDetailTab::behandlungen:
        case TherapistDetailTab::heilpraktiker:
            if (!manage) return {};
            // One action switches both ways, as trigger() calls a toggle; the label tells which
            // way the next press goes.
            return {.primary = s.assignmentEditMode ? TherapistPageAction{u"assignments"_qs, u"Fertig"_qs, 0xE668}
                                                    : TherapistPageAction{u"assignments"_qs, u"Bearbeiten"_qs, 0xF097}};
        case TherapistDetailTab::arbeitszeiten: return {};
    }
    return {};
}

TherapistDetailPage::TherapistDetailPage(QObject* parent) : QObject(parent) {}

TherapistDetailPage::~TherapistDetailPage() {
    if (m_vm) m_vm->dispose();
}

void TherapistDetailPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<TherapistDetailRouteArgs>(router, entryId);
    // Without matching route arguments nothing is opened, and a view model already in place stays.
    if (!a) return;
    open(std::make_unique<TherapistDetailViewModel>(a->therapist, a->existingTherapists, a->initialTab,
                                                    TherapistDetailViewModel::registryDependencies()));
}

// The old view model is disposed before it is replaced and destroyed. The map is filled by
// refresh() before openedChanged, so QML that reacts to `opened` already finds the values of the
// new page.
void TherapistDetailPage::open(std::unique_ptr<TherapistDetailViewModel> vm) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    // Has to be recorded now, since the first successful save gives the state a therapist and the
    // difference could no longer be seen.
    m_openedForCreation = !m_vm->state().hasTherapist();
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &TherapistDetailPage::refresh);
    connect(m_vm.get(), &TherapistDetailViewModel::changed, this, &TherapistDetailPage::refresh);
    // Typed text lives in the controllers and not in the state, yet the section values read some
    // of it, such as the vacation days, so every text change must refresh too.
    for (TextController* c : {m_vm->firstName(), m_vm->lastName(), m_vm->email(), m_vm->phone(), m_vm->vacationDays()})
        connect(c, &TextController::textChanged, this, &TherapistDetailPage::refresh);
    // attach() and open() may come in either order: whichever is second hands the context to the
    // view model.
    if (m_context) m_vm->attachContext(m_context);
    refresh();
    Q_EMIT openedChanged();
}

void TherapistDetailPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void TherapistDetailPage::firstFrameDrawn() {
    if (m_vm) m_vm->firstFrameDrawn();
}

void TherapistDetailPage::dispose() {
    // The view model object is kept, since QML may still hold it through the viewModel property.
    if (m_vm) m_vm->dispose();
}

void TherapistDetailPage::setActiveTab(int index) {
    // Compared with the view model's raw index, not the clamped one. If it holds 4 while tab 3 is
    // shown, choosing 3 still writes 3.
    if (m_vm && !m_vm->isDisposed() && index != m_vm->activeTab()) m_vm->setActiveTab(index);
}

void TherapistDetailPage::refresh() {
    if (!m_vm || m_vm->isDisposed()) return;
    const TherapistDetailViewModel& vm = *m_vm;
    const TherapistDetailState& s = vm.state();
    QVariantMap page = therapistSectionValues(vm);
    // Points into the state and is valid just for this call; a therapist without an id gets the
    // tag "therapist_null".
    const Therapist* t = s.therapist ? &s.therapist->therapist : nullptr;
    const QString id = t && t->id ? QString::number(*t->id) : u"null"_qs;
    page[u"hasTherapist"_qs] = t != nullptr;
    page[u"heroTag"_qs] = u"therapist_"_qs + id;
    page[u"title"_qs] = t ? t->formattedName() : u"Neuen Therapeuten erstellen"_qs;
    page[u"breadcrumbId"_qs] = t ? u"therapist_"_qs + id : QString();
    page[u"breadcrumbLabel"_qs] = t ? t->formattedName() : QString();
    page[u"backgroundImage"_qs] = t && isFemaleGender(t->gender) ? u"assets/images/background/therapist_female.webp"_qs
                                                                : u"assets/images/background/therapist_male.webp"_qs;
    page[u"tabs"_qs] = frameTabs(vm);
    const int shown = clampedTab(vm);
    page[u"activeTab"_qs] = shown;
    const TherapistPageBar bar = therapistPageBar(vm, shown);
    page[u"primary"_qs] = actionValue(bar.primary);
    page[u"cancel"_qs] = actionValue(bar.cancel);
    // The absences tab reads its values through absenceSection(year); kept here for every year it can
    // select so that a changed absence, allowance or working day alone still sends `changed`.
    QVariantList absences;
    // The section of the current year supplies the list of selectable years, and each of them is
    // then built in full. With 2030 and 2031 selectable, `absences` holds two sections.
    for (const QVariant& year : absenceSection(Clock::now().toLocal().date().year())[u"years"_qs].toList())
        absences << absenceSection(year.toInt());
    page[u"absences"_qs] = absences;
    // Many signals lead here, each keystroke among them, so an unchanged map must not wake the
    // view. The new map is stored before the signal, as listeners read it through page().
    if (page == m_page) return;
    m_page = std::move(page);
    Q_EMIT changed();
}

// ---- Actions

void TherapistDetailPage::trigger(const QString& action) {
    if (!m_vm || m_vm->isDisposed()) return;
    if (action == u"edit") m_vm->editTherapist();
    // The result is not waited for; the saved record arrives later through the signals connected
    // in open().
    if (action == u"save") (void)m_vm->saveTherapist();
    if (action == u"assignments") m_vm->toggleAssignmentEditMode();
}

bool TherapistDetailPage::escapePressed() {
    if (!m_vm || m_vm->isDisposed()) return false;
    // Outside edit mode there is nothing to leave, so Esc is not consumed.
    if (!m_vm->state().editMode || m_openedForCreation) return false;
    cancelPressed();
    return true;
}

void TherapistDetailPage::cancelPressed() {
    if (!m_vm || m_vm->isDisposed()) return;
    // With unsaved changes nothing is altered yet: edit mode goes on until confirmDiscard() is
    // called, and dismissing the question needs no further call.
    if (m_vm->hasUnsavedChanges())
        Q_EMIT discardRequested();
    else
        m_vm->cancelEditTherapist();
}

void TherapistDetailPage::confirmDiscard() {
    if (m_vm && !m_vm->isDisposed()) m_vm->confirmDiscardUnsavedChanges();
}

// ---- Sections

QVariantMap TherapistDetailPage::absenceSection(int year) const {
    // Returns an empty map when no therapist is loaded, in which case refresh() finds no years and
    // stores an empty list.
    if (!m_vm || !m_vm->state().therapist) return {};
    const TherapistWithDetails& t = *m_vm->state().therapist;
    const std::vector<AbsenceYearStatistics> stats = m_vm->absenceStatistics();
    const QDate today = Clock::now().toLocal().date();
    QVariantList years;
    for (int y : absence_rows::years(stats, today.year(), t.absences)) years << y;
    const std::set<int> weekdays = workingWeekdays(t);
    QVariantList rows;
    const std::vector<TherapistAbsence> listed = absence_rows::absencesOfYear(t.absences, year);
    for (const TherapistAbsence& a : listed) rows << absence_rows::row(a, weekdays, today);
    // An unset vacation allowance counts as 0 days in the tiles.
    const int allowance = int(t.therapist.vacationDays.value_or(0));
    // The singular is used for exactly one entry: "1 Eintrag · 2030", but "0 Einträge · 2030" and
    // "3 Einträge · 2030".
    return {{u"years"_qs, years},
            {u"subtitle"_qs, u"Urlaub & Abwesenheiten · "_qs + QString::number(year)},
            {u"tiles"_qs, absence_rows::tiles(absence_rows::statisticsOf(stats, year, allowance))},
            {u"rows"_qs, rows},
            {u"listSubtitle"_qs, QString::number(listed.size()) + (listed.size() == 1 ? u" Eintrag"_qs : u" Einträge"_qs) +
                                     u" · "_qs + QString::number(year)}};
}

void TherapistDetailPage::copyFeedLink() {
    if (!m_vm) return;
    const std::optional<QString> url = m_vm->calendarFeedUrl();
    // Without a link the clipboard keeps its content and no toast appears.
    if (!url) return;
    QGuiApplication::clipboard()->setText(*url);
    m_vm->toast().logInfo(m_vm->context(), u"Link kopiert."_qs);
}

}  // namespace halvex
