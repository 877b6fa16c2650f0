/*
 * Loads, edits, saves and deletes one waitlist entry. The constructor or openRoute sets the ids,
 * start runs load once, and load fills the state and the two text controllers and then records the
 * initial values that hasUnsavedChanges compares with. The services are reached through a struct
 * of callbacks and streams, some of which may be unset. The coroutines copy what they need into
 * locals before they first suspend, because the view model can be destroyed while they wait;
 * OwnerGuard or QPointer checks stand before later use of it.
 */
#include "ui/office/screens/waitlist/entry/waitlist_entry_view_model.h"

#include "core/clock.h"
#include "core/ended_stream.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/di/service_registry.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/changed_columns.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/update_fields_checked.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "utils/date_time_formatting.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace halvex {

namespace {

// The first list of a stream; a stream that closes first fails the load.
template <typename T>
QCoro::Task<std::vector<T>> firstOrThrow(Stream<std::vector<T>> stream) {
    auto v = co_await stream.first();
    // Turns a missing value into an exception, so load handles a closed source in the same handler
    // as other errors.
    if (!v) throw std::runtime_error("source closed before its first value");
    co_return std::move(*v);
}

int clampDays(qint64 days) { return int(std::clamp<qint64>(days, 1, 14)); }

}  // namespace

// A result means the practice prescribes the appointment length, which then overrides both the
// stored and the chosen minutes in load and save. Unknown presets leave the choice free.
std::optional<int> fixedMinutesForPreset(const std::optional<QString>& preset) {
    if (!preset) return std::nullopt;
    if (*preset == u"always_15_minutes") return 15;
    if (*preset == u"always_20_minutes") return 20;
    if (*preset == u"always_half_hour") return 30;
    if (*preset == u"always_hour") return 60;
    return std::nullopt;
}

// The set sorts and removes duplicates. A slot length of 25 adds 25, 50, 75 and 100 to the usual
// lengths; with 30 only 30, 60, 90 and 120 come up, which are there already.
std::vector<int> waitlistDurationOptions(int slotLength, int currentMinutes) {
    std::set<int> all{15, 20, 30, 60, 90, 120};
    for (int i = 1; i <= 4; ++i) all.insert(i * slotLength);
    // Keeps an unusual stored length, such as 45, selectable; otherwise the current value would
    // have no item in the list.
    all.insert(currentMinutes);
    return {all.begin(), all.end()};
}

QString WaitlistEntryState::deleteMessage() const {
    return u"Der Warteeintrag von "_qs + (patient ? patient->formattedName() : u"diesem Patienten"_qs) +
           u" wird gelöscht."_qs;
}

bool WaitlistEntryState::isSingleTherapistPractice() const {
    return TherapistService::soleActiveTherapist(therapists).has_value();
}

QVariantList WaitlistEntryState::therapistItems() const {
    // The value -1 stands for no preference; setTherapist turns negative values back into an empty
    // one.
    QVariantList out{QVariantMap{{u"value"_qs, -1}, {u"label"_qs, u"Egal"_qs}}};
    // The current preference is passed along with the list, so the selection can take it into
    // account.
    for (const Therapist& t : TherapistService::selectableTherapists(therapists, preferredTherapistId)) {
        if (!t.id) continue;
        // The label is looked up in the full list by id and stays "Egal" if no therapist there
        // matches.
        QString label = u"Egal"_qs;
        for (const Therapist& named : therapists)
            if (named.id == t.id) label = named.formattedName();
        out.push_back(QVariantMap{{u"value"_qs, int(*t.id)}, {u"label"_qs, label}});
    }
    return out;
}

QVariantList WaitlistEntryState::durationItems() const {
    QVariantList out;
    for (int m : durationOptions()) out.push_back(QVariantMap{{u"value"_qs, m}, {u"label"_qs, formatDuration(m)}});
    return out;
}

QVariantList WaitlistEntryState::validityItems() const {
    QVariantList out;
    // The same 1 to 14 days that clampDays allows, so a clamped value has an item here.
    for (int d = 1; d <= 14; ++d)
        out.push_back(QVariantMap{{u"value"_qs, d}, {u"label"_qs, QString::number(d) + (d == 1 ? u" Tag"_qs : u" Tage"_qs)}});
    return out;
}

std::vector<TherapistWithDetails> WaitlistEntryState::relevantTherapists() const {
    // The detailed list is null until load has delivered it; the preview then works with no
    // therapists and falls back to its default hours.
    return therapistsWithDetails ? previewTherapists(*therapistsWithDetails, preferredTherapistId)
                                 : std::vector<TherapistWithDetails>{};
}

bool WaitlistEntryState::previewShowWeekends() const {
    return previewShowsWeekends(relevantTherapists(), Clock::now().toLocal().date());
}

std::optional<QColor> WaitlistEntryState::selectedTherapistColor() const {
    // Without this check a therapist with no id could compare equal to the empty preference.
    if (!preferredTherapistId) return std::nullopt;
    for (const Therapist& t : therapists)
        if (t.id == preferredTherapistId) return QColor::fromRgba(t.getColor());
    return std::nullopt;
}

// Wires the callbacks to the services that are ready. Those of the others stay unset, and the
// coroutines test for that before calling. The lambdas hold references or pointers to the
// services, so the services have to outlive their use.
WaitlistEntryViewModel::Dependencies WaitlistEntryViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.getOffice = [&office] { return office.getOffice(); };
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.therapists = entities.observe<Therapist>();
        d.entries = entities.observe<WaitlistEntry>();
        d.patients = entities.observe<Patient>();
        d.add = [&entities](WaitlistEntry e) { return entities.add(std::move(e)); };
        d.updateFields = [&entities](qint64 id, Json fields) {
            return updateFieldsChecked<WaitlistEntry>(entities, id, std::move(fields));
        };
        // A coroutine lambda reads its captures from the lambda object even after it suspends.
        // That object must therefore live until the task is done, which the local copies of the
        // dependencies in save and deleteEntry ensure.
        d.softDelete = [entities = &entities](qint64 id) -> QCoro::Task<bool> { co_return co_await entities->delete_<WaitlistEntry>(id); };
    } else {
        d.therapists = endedStream<std::vector<Therapist>>();
        d.entries = endedStream<std::vector<WaitlistEntry>>();
        d.patients = endedStream<std::vector<Patient>>();
    }
    d.therapistsWithDetails = registry.isReady<TherapistService>()
                                  ? registry.get<TherapistService>().observeTherapistsWithDetails()
                                  : endedStream<std::vector<TherapistWithDetails>>();
    if (registry.isReady<db::WaitlistEntryDao>()) {
        auto& dao = registry.get<db::WaitlistEntryDao>();
        // The entry is a by-value parameter and so lives in the coroutine's own frame while the
        // insert is awaited.
        d.storeLocal = [dao = &dao](WaitlistEntry e) -> QCoro::Task<void> { co_await dao->insertOrUpdate(e); };
        d.removeLocal = [dao = &dao](qint64 id) -> QCoro::Task<void> { co_await dao->deleteById(id); };
    }
    if (registry.isReady<AiInputLogService>()) {
        auto& log = registry.get<AiInputLogService>();
        d.logAiInput = [&log](QString source, QString text) { return log.log(std::move(source), std::move(text)); };
    }
    return d;
}

WaitlistEntryViewModel::WaitlistEntryViewModel(QObject* parent)
    : WaitlistEntryViewModel(std::nullopt, std::nullopt, registryDependencies(), parent) {}

// The base class is initialized before the members, so deps.toast is read before deps is moved
// into m_deps.
WaitlistEntryViewModel::WaitlistEntryViewModel(std::optional<qint64> entryId, std::optional<qint64> patientId,
                                               Dependencies deps, QObject* parent)
    : StateViewModel<WaitlistEntryState>(WaitlistEntryState{}, deps.toast, parent),
      m_entryId(entryId),
      m_routePatientId(patientId),
      m_deps(std::move(deps)) {
    // The texts live in their controllers and the other values in the state, so all three sources
    // must signal for hasUnsavedChanges to be read again.
    connect(&m_availability, &TextController::textChanged, this, &WaitlistEntryViewModel::changesChanged);
    connect(&m_note, &TextController::textChanged, this, &WaitlistEntryViewModel::changesChanged);
    connect(this, &StateViewModelBase::stateChanged, this, &WaitlistEntryViewModel::changesChanged);
}

void WaitlistEntryViewModel::openRoute(QObject* router, int entryId) {
    // Without route arguments the ids from the constructor stay. They must be set before start,
    // because load copies them at once.
    if (const auto a = routeArgsOf<WaitlistEntryRouteArgs>(router, entryId)) {
        m_entryId = a->entryId;
        m_routePatientId = a->patientId;
    }
    start();
}

void WaitlistEntryViewModel::start() {
    // Makes a repeated call harmless: a second load would overwrite what the user has typed since.
    if (m_started) return;
    m_started = true;
    // A QCoro task starts at once and runs on when its handle is dropped, so start returns at the
    // first real wait.
    auto t = load();
}

QCoro::Task<void> WaitlistEntryViewModel::loaded() const {
    // Waits on a local copy of the pointer, so the stream stays alive even if the view model goes
    // away meanwhile.
    auto done = m_loaded;
    co_await done->first();
}

// The change works on a copy that is then set as a whole, so several fields changed in one call
// appear together.
void WaitlistEntryViewModel::update(const std::function<void(WaitlistEntryState&)>& change) {
    WaitlistEntryState next = state();
    change(next);
    setState(std::move(next));
}

QCoro::Task<void> WaitlistEntryViewModel::load() {
    // Becomes false once the view model is gone. It has to be checked after a wait before members
    // or update are touched.
    OwnerGuard<WaitlistEntryViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Copied into the coroutine's frame, so the callbacks and streams outlive the view model for
    // as long as load still waits on them.
    const Dependencies deps = m_deps;
    const auto entryId = m_entryId;
    const auto routePatientId = m_routePatientId;
    bool failed = false;
    try {
        std::optional<Office> office;
        // Without an office service the load counts as failed; the handler below catches this.
        if (!deps.getOffice) throw std::runtime_error("no practice service");
        office = co_await deps.getOffice();
        if (!self) co_return;
        const std::optional<int> fixed = office ? fixedMinutesForPreset(office->appointmentDurationPreset) : std::nullopt;
        update([&](WaitlistEntryState& s) {
            s.fixedMinutes = fixed;
            // A missing, zero or negative slot length becomes 30; zero would otherwise put a
            // duration of 0 minutes into the options.
            s.slotLength = office && office->slotLength && *office->slotLength > 0 ? int(*office->slotLength) : 30;
            // The default for a new entry; a loaded entry may replace it further down.
            s.appointmentMinutes = fixed.value_or(60);
        });

        const auto therapists = co_await firstOrThrow(deps.therapists);
        const auto withDetails = co_await firstOrThrow(deps.therapistsWithDetails);
        // One check is enough for both waits, since the second one uses only the local copy of the
        // dependencies.
        if (!self) co_return;
        update([&](WaitlistEntryState& s) {
            s.therapists = therapists;
            // Held through a shared pointer to const, so the state copies made by each update
            // share one list instead of duplicating it.
            s.therapistsWithDetails = std::make_shared<const std::vector<TherapistWithDetails>>(withDetails);
        });

        if (entryId) {
            const auto entries = co_await firstOrThrow(deps.entries);
            if (!self) co_return;
            for (const WaitlistEntry& e : entries) {
                // An id that is not in the list is no error: the entry stays unset and the form
                // goes on as for a new one.
                if (e.id != entryId) continue;
                m_availability.setText(e.availabilityText);
                m_note.setText(e.note);
                update([&](WaitlistEntryState& s) {
                    s.entry = e;
                    s.preferredTherapistId = e.preferredTherapistId;
                    // Entries with no urgency show as normal, so the form has a value selected.
                    s.urgency = e.urgency.isEmpty() ? u"normal"_qs : e.urgency;
                    s.validityDays = clampDays(e.durationDays);
                    // The order of precedence is the practice's fixed length, then a positive
                    // stored length, then the default set above. With a preset of 20 minutes an
                    // entry stored with 45 shows 20.
                    s.appointmentMinutes = s.fixedMinutes.value_or(
                        e.appointmentMinutes && *e.appointmentMinutes > 0 ? int(*e.appointmentMinutes) : s.appointmentMinutes);
                });
                break;
            }
        }

        // A loaded entry decides the patient; the one from the route counts only for a new entry.
        const std::optional<qint64> patientId = state().entry ? std::optional<qint64>(state().entry->patientId) : routePatientId;
        const auto patients = co_await firstOrThrow(deps.patients);
        if (!self) co_return;
        for (const Patient& p : patients) {
            if (!patientId || p.id != patientId) continue;
            update([&](WaitlistEntryState& s) { s.patient = p; });
            // A new entry starts with the patient's own availability, while an existing entry
            // keeps the text it was saved with.
            if (!state().entry) m_availability.setText(p.availability.value_or(QString()));
            break;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    // Reported before the check of self: the toast reference and the context are locals, so the
    // message does not need the view model.
    if (failed) toasts->logError(where, u"Laden fehlgeschlagen."_qs);
    if (!self) co_return;
    // Has to come after the fields are filled and before loading ends. Prefilled text and replaced
    // minutes thus belong to the starting point and don't count as unsaved changes.
    rememberInitialValues();
    update([&](WaitlistEntryState& s) {
        s.loadFailed = failed;
        s.loading = false;
    });
    // Signalled last, so whoever waits in loaded finds the final state, also after a failed load.
    m_loaded->add(true);
    Q_EMIT loadedChanged();
}

void WaitlistEntryViewModel::rememberInitialValues() {
    m_initial = {.availabilityText = m_availability.text(),
                 .note = m_note.text(),
                 .therapistId = state().preferredTherapistId,
                 .urgency = state().urgency,
                 .validityDays = state().validityDays,
                 .appointmentMinutes = state().appointmentMinutes};
    Q_EMIT changesChanged();
}

bool WaitlistEntryViewModel::hasUnsavedChanges() const {
    const WaitlistEntryState& s = state();
    // While loading, the fields change without the user and the initial values are not recorded
    // yet.
    if (s.loading) return false;
    // Texts are compared trimmed, as save writes them; an added blank or line break at the end is
    // no change.
    return m_availability.text().trimmed() != m_initial.availabilityText.trimmed() ||
           m_note.text().trimmed() != m_initial.note.trimmed() || s.preferredTherapistId != m_initial.therapistId ||
           s.urgency != m_initial.urgency || s.validityDays != m_initial.validityDays ||
           s.appointmentMinutes != m_initial.appointmentMinutes;
}

void WaitlistEntryViewModel::setTherapist(int therapistValue) {
    update([&](WaitlistEntryState& s) {
        s.preferredTherapistId = therapistValue < 0 ? std::nullopt : std::optional<qint64>(therapistValue);
    });
}

void WaitlistEntryViewModel::setUrgency(const QString& urgency) {
    // Anything other than "high" becomes "normal", so the state holds no unknown urgency from the
    // form.
    update([&](WaitlistEntryState& s) { s.urgency = urgency == u"high" ? u"high"_qs : u"normal"_qs; });
}

void WaitlistEntryViewModel::setDuration(int days) {
    // Zero or less means the longest validity here, whereas clampDays alone would make it 1. So 0
    // gives 14, and 30 gives 14 as well.
    update([&](WaitlistEntryState& s) { s.validityDays = days <= 0 ? 14 : clampDays(days); });
}

void WaitlistEntryViewModel::setAppointmentMinutes(int minutes) {
    update([&](WaitlistEntryState& s) { s.appointmentMinutes = minutes <= 0 ? 60 : minutes; });
}

// Creates or updates the entry and reports the outcome as a toast. The result is true only when
// the write succeeded or nothing needed writing, and saveAndClose closes on that alone.
QCoro::Task<bool> WaitlistEntryViewModel::save() {
    // After a failed load the form may hold defaults instead of the entry's values, and saving
    // would write those.
    if (state().loadFailed) {
        toast().logError(context(), u"Speichern nicht möglich, das Laden ist fehlgeschlagen."_qs);
        co_return false;
    }
    // A second call during a running save returns false without a message, so a double click
    // creates one entry, not two.
    if (m_saveRunning) co_return false;
    const std::optional<WaitlistEntry> loaded = state().entry;
    const std::optional<qint64> patientId = loaded ? std::optional<qint64>(loaded->patientId) : m_routePatientId;
    if (!patientId) co_return false;

    // Set after the early returns, which therefore never leave it on; from here ClearSaving resets
    // it.
    m_saveRunning = true;
    update([](WaitlistEntryState& s) { s.saving = true; });
    OwnerGuard<WaitlistEntryViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const Dependencies deps = m_deps;
    // A snapshot taken before the first wait: edits made while the save runs don't get mixed into
    // what is written.
    const WaitlistEntryState values = state();
    const QString availabilityText = m_availability.text().trimmed();
    const QString note = m_note.text().trimmed();
    // Resets the flags on every way out, an exception included. The QPointer makes it do nothing
    // if the view model was destroyed during a wait.
    struct ClearSaving {
        QPointer<WaitlistEntryViewModel> vm;
        ~ClearSaving() {
            if (!vm) return;
            vm->m_saveRunning = false;
            vm->update([](WaitlistEntryState& s) { s.saving = false; });
        }
    } clear{self};

    // The argument is read before the coroutine suspends, so the controller still exists. The log
    // gets the text as typed, not the trimmed one.
    if (deps.logAiInput) co_await deps.logAiInput(u"waitlist"_qs, m_availability.text());
    const qint64 officeId = deps.getOfficeId ? co_await deps.getOfficeId() : 0;
    const int validity = clampDays(values.validityDays);
    // The fixed length wins again here, so a value set through setAppointmentMinutes cannot bypass
    // the practice's preset.
    const int minutes = values.fixedMinutes.value_or(values.appointmentMinutes);

    bool ok = false;
    bool gone = false;
    if (!loaded) {
        WaitlistEntry e;
        e.createdAt = Clock::now().toLocal();
        e.officeId = officeId, e.patientId = *patientId, e.preferredTherapistId = values.preferredTherapistId;
        e.urgency = values.urgency, e.durationDays = validity, e.appointmentMinutes = minutes;
        e.note = note, e.availabilityText = availabilityText;
        // An empty result means that nothing was created, either because the service is absent or
        // because it returned no entry.
        const std::optional<WaitlistEntry> stored = deps.add ? co_await deps.add(e) : std::nullopt;
        // The local copy is an extra step: if it throws, the save still counts as successful,
        // since ok depends on the stored entry alone.
        if (stored && deps.storeLocal) {
            try {
                co_await deps.storeLocal(*stored);
            } catch (const std::exception&) {
                // The sync engine mirrored the row already.
            }
        }
        ok = stored.has_value();
    } else if (loaded->id && deps.updateFields) {
        // Only the edited columns: a change made elsewhere to the others stays.
        Json fields = {{"office_id", officeId},
                       {"patient_id", *patientId},
                       {"preferred_therapist_id", values.preferredTherapistId ? Json(*values.preferredTherapistId) : Json()},
                       {"urgency", values.urgency.toStdString()},
                       {"duration_days", validity},
                       {"appointment_minutes", minutes},
                       {"note", note.toStdString()},
                       {"availability_text", availabilityText.toStdString()}};
        // Reduces the fields to those that differ from the entry as it was loaded, not as it may
        // be stored by now.
        fields = changedColumns(std::move(fields), *loaded, u"waitlist_entries");
        // If no column changed, nothing is sent and the save counts as done, so the form can close
        // as usual.
        const UpdateResult result =
            fields.empty() ? UpdateResult::Updated : co_await deps.updateFields(*loaded->id, std::move(fields));
        ok = result == UpdateResult::Updated;
        gone = result == UpdateResult::Gone;
    }
    // Checked first because ok is false here too, and a deleted entry needs its own message. A
    // loaded entry without an id, or without an update callback, ends in the error branch.
    if (gone)
        tellDeletedElsewhere(*toasts, where, u"Der Warteeintrag"_qs);
    else if (ok)
        toasts->logInfo(where, loaded ? u"Gespeichert."_qs : u"Warteeintrag erstellt."_qs);
    else
        toasts->logError(where, u"Speichern fehlgeschlagen."_qs);
    co_return ok;
}

// Nothing after the first wait touches the view model, only locals, so no OwnerGuard is needed
// here.
QCoro::Task<bool> WaitlistEntryViewModel::deleteEntry() {
    const std::optional<WaitlistEntry> loaded = state().entry;
    if (!loaded || !loaded->id) co_return false;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const Dependencies deps = m_deps;
    const bool deleted = deps.softDelete ? co_await deps.softDelete(*loaded->id) : false;
    // The local row is removed only after the deletion itself succeeded; an error in this step
    // does not change the result.
    if (deleted && deps.removeLocal) {
        try {
            co_await deps.removeLocal(*loaded->id);
        } catch (const std::exception&) {
            // The row stays marked deleted and is not listed.
        }
    }
    if (deleted)
        toasts->logInfo(where, u"Warteeintrag gelöscht."_qs);
    else
        toasts->logError(where, u"Warteeintrag konnte nicht gelöscht werden."_qs);
    co_return deleted;
}

void WaitlistEntryViewModel::saveAndClose() {
    // The lambda captures nothing and takes the guard as a parameter, which is kept in the
    // coroutine's frame. A capture would be lost when this function returns and the lambda is
    // destroyed.
    auto flow = [](OwnerGuard<WaitlistEntryViewModel> self) -> QCoro::Task<void> {
        if (!self) co_return;
        const bool ok = co_await self->save();
        // The view model may be gone or no longer shown after the wait; a late close request could
        // then hit another page.
        if (ok && self && self->shown()) Q_EMIT self->closeRequested();
    };
    auto t = flow(QPointer<WaitlistEntryViewModel>(this));
}

void WaitlistEntryViewModel::deleteAndClose() {
    auto flow = [](OwnerGuard<WaitlistEntryViewModel> self) -> QCoro::Task<void> {
        // Unlike saveAndClose, this does nothing at all when the page is not shown, so no deletion
        // starts from a page already left.
        if (!self || !self->shown()) co_return;
        const bool ok = co_await self->deleteEntry();
        if (ok && self && self->shown()) Q_EMIT self->closeRequested();
    };
    auto t = flow(QPointer<WaitlistEntryViewModel>(this));
}

void WaitlistEntryViewModel::dispose() {
    // The controllers are disconnected before the base class is disposed, so later text changes no
    // longer emit changesChanged.
    m_availability.disconnect(this);
    m_note.disconnect(this);
    StateViewModel<WaitlistEntryState>::dispose();
}

}  // namespace halvex
