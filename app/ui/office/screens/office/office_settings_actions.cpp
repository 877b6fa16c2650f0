// The practice screen's settings: each choice shown at once and written through the office service's
// writer; the scheduling mode after a confirmation and the slot length only once stored.
#include "ui/office/screens/office/office_view_model.h"

#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/services/office/office_settings_writer.h"

#include <exception>

namespace halvex {

namespace {

// Matches the stored text exactly. An unknown text gives none, and select then writes nothing.
template <TabledEnum E>
std::optional<E> storedChoice(const QVariant& value) {
    return fromStoredExact<E>(value.toString());
}

}  // namespace

// The common path of most settings: show the changed record, run the write, then toast success or
// put the old record back and toast failure. The write function is a parameter and so lives in
// this coroutine's frame, which keeps a lambda's captures alive while its own coroutine is
// suspended.
QCoro::Task<void> OfficeViewModel::optimistic(QString operation, Office::Changes changes,
                                              std::function<QCoro::Task<void>(OfficeSettingsWriter&)> write,
                                              QString success, QString failure) {
    // The local copy keeps the writer alive across the write even if the view model goes.
    std::shared_ptr<OfficeSettingsWriter> writer = m_deps.settings;
    if (!writer) co_return;
    // Tells after the suspension whether the view model still exists; until that is checked, no
    // member may be used.
    OwnerGuard<OfficeViewModel> self(this);
    // The write's outcome is told also when the screen has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Without a loaded record there is nothing to show early and nothing to restore, but the write
    // still runs.
    const std::optional<Office> before = state().officeRecord();
    if (before) setState(state().withOffice(before->copyWith(changes)));
    // Doubles as the outcome: null after the try block means the write succeeded.
    std::exception_ptr error;
    try {
        co_await write(*writer);
    } catch (...) {
        error = std::current_exception();
    }
    // On success the state is left alone, as it already shows the new value.
    if (!error) {
        toasts->logInfo(where, success);
        co_return;
    }
    debugLog(u"❌ "_qs + operation + u" failed: "_qs + exceptionText(error));
    // Restoring needs a living view model and an earlier record. The toast below needs neither,
    // since toasts and where were taken before the write.
    if (self && before) setState(state().withOffice(before));
    toasts->logError(where, failure);
}

// Starts the choice without waiting for it; the task is dropped on purpose and runs on by itself.
void OfficeViewModel::selectSetting(const QString& setting, const QVariant& value) { (void)select(setting, value); }

// The parameters are taken by value because the caller's references may be gone once the coroutine
// suspends. An unknown setting name does nothing.
QCoro::Task<void> OfficeViewModel::select(QString setting, QVariant value) {
    const QString text = value.toString();
    if (setting == u"salutationPolicy") {
        co_await updatePatientSalutation(salutationPolicyFromString(text));
    } else if (setting == u"homeVisits") {
        // For the two-way settings a text other than the one compared counts as the opposite
        // choice, unlike the table lookups, where an unknown text is ignored.
        co_await updateHomeVisitsEnabled(text == storedText(HomeVisitsOption::enabled));
    } else if (setting == u"noShowFee") {
        const auto option = storedChoice<NoShowFeeOption>(value);
        // The stored amount and percentage are passed along unchanged, because updateNoShowFee
        // writes all three values together and switching the mode must not lose them.
        const std::optional<Office> o = state().officeRecord();
        if (option)
            co_await updateNoShowFee(o ? o->noShowFeeCents : std::nullopt, noShowFeeModeOf(*option),
                                     o ? o->noShowFeePercent : std::nullopt);
    } else if (setting == u"onlineBooking") {
        if (const auto option = storedChoice<OnlineBookingOption>(value)) co_await updateOnlineBooking(*option);
    } else if (setting == u"insuranceScope") {
        if (const auto scope = storedChoice<InsuranceScope>(value)) co_await updateInsuranceScope(*scope);
    } else if (setting == u"letterStationery") {
        co_await updateUsesOwnLetterStationery(text == storedText(LetterStationeryOption::ownStationery));
    } else if (setting == u"scanEngine") {
        if (const auto engine = storedChoice<PrescriptionScanEngine>(value)) co_await updateScanEngine(*engine);
    } else if (setting == u"weekends") {
        co_await updateShowWeekends(text == storedText(WeekendOption::allowed));
    } else if (setting == u"schedulingMode") {
        if (const auto mode = storedChoice<SchedulingMode>(value)) co_await updateSchedulingMode(*mode);
    } else if (setting == u"roomManagement") {
        co_await updateRoomManagementEnabled(text == storedText(RoomManagementOption::enabled));
    } else if (setting == u"slotLength") {
        // The value arrives as a number of minutes; one that matches no slot length is dropped
        // without a write.
        if (const auto length = slotLengthFromMinutes(value.toLongLong())) co_await updateSlotLength(*length);
    } else if (setting == u"durationPreset") {
        if (const auto preset = storedChoice<AppointmentDurationPreset>(value))
            co_await updateAppointmentDurationPreset(*preset);
    }
}

// Returns whether the entry was accepted, not whether it was stored: the write runs on after the
// return and reports its own outcome by toast.
bool OfficeViewModel::submitFee(const QString& field, const QString& text) {
    const std::optional<Office> o = state().officeRecord();
    if (field == u"homeVisitFee") {
        const FeeEntry entry = parseFeeAmount(text);
        if (entry.kind == FeeEntry::Kind::refused) {
            toast().logErrorUnreported(context(), u"Bitte einen gültigen Betrag eingeben."_qs);
            return false;
        }
        (void)updateHomeVisitFeeCents(entry.value);
        return true;
    }
    // An unknown field is refused without a toast.
    if (field != u"noShowValue") return false;
    const std::optional<QString> mode = o ? o->noShowFeeMode : std::nullopt;
    const std::optional<qint64> cents = o ? o->noShowFeeCents : std::nullopt;
    const std::optional<qint64> percent = o ? o->noShowFeePercent : std::nullopt;
    // The stored mode decides how the text is read. The value of the other kind is passed through:
    // with 2500 cents stored and an entry of 50 in percent mode, the call carries 2500 and 50.
    if (mode == u"percent"_qs) {
        const FeeEntry entry = parseFeePercent(text);
        if (entry.kind == FeeEntry::Kind::refused) {
            toast().logErrorUnreported(context(), u"Bitte einen ganzen Prozentwert von 1 bis 100 eingeben."_qs);
            return false;
        }
        (void)updateNoShowFee(cents, mode, entry.value);
        return true;
    }
    // Reached for each mode other than percent, a missing one included; the text is then an amount
    // and the stored percentage is kept.
    const FeeEntry entry = parseFeeAmount(text);
    if (entry.kind == FeeEntry::Kind::refused) {
        toast().logErrorUnreported(context(), u"Bitte einen gültigen Betrag eingeben."_qs);
        return false;
    }
    (void)updateNoShowFee(entry.value, mode, percent);
    return true;
}

// ---- Practice and patients

QCoro::Task<void> OfficeViewModel::updatePatientSalutation(SalutationPolicy policy) {
    const QString name = toDb(policy);
    // Copied out of the dependencies so that the lambda does not reach through the view model,
    // which may be gone when the write finishes.
    auto apply = m_deps.applySalutation;
    co_await optimistic(
        u"updatePatientSalutation"_qs, {.patientSalutation = name},
        [name, apply](OfficeSettingsWriter& w) -> QCoro::Task<void> {
            // Comes before apply, so a failed write throws past it and the new salutation is not
            // applied.
            co_await w.updatePatientSalutation(name);
            if (apply) apply(name);
        },
        u"Patienten-Anrede wurde aktualisiert."_qs, u"Patienten-Anrede konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateHomeVisitsEnabled(bool enabled) {
    co_await optimistic(
        u"updateHomeVisitsEnabled"_qs, {.homeVisitsEnabled = enabled},
        [enabled](OfficeSettingsWriter& w) { return w.updateHomeVisitsEnabled(enabled); },
        enabled ? u"Hausbesuche aktiviert."_qs : u"Hausbesuche deaktiviert."_qs,
        u"Hausbesuche konnten nicht gespeichert werden."_qs);
}

// An amount of 0 is announced as a removal, just like no amount at all, though the value is
// written as given.
QCoro::Task<void> OfficeViewModel::updateHomeVisitFeeCents(std::optional<qint64> cents) {
    // No value: the record's fee stays on screen until the stored record comes back.
    co_await optimistic(
        u"updateHomeVisitFeeCents"_qs, {.homeVisitFeeCents = cents},
        [cents](OfficeSettingsWriter& w) { return w.updateHomeVisitFeeCents(cents); },
        cents && *cents != 0 ? u"Hausbesuch-Pauschale gespeichert."_qs : u"Hausbesuch-Pauschale entfernt."_qs,
        u"Hausbesuch-Pauschale konnte nicht gespeichert werden."_qs);
}

// Writes the three values as one change. No mode means the fee is switched off, and the amounts
// are still sent with it.
QCoro::Task<void> OfficeViewModel::updateNoShowFee(std::optional<qint64> cents, std::optional<QString> mode,
                                                   std::optional<qint64> percent) {
    co_await optimistic(
        u"updateNoShowFee"_qs, {.noShowFeeCents = cents, .noShowFeeMode = mode, .noShowFeePercent = percent},
        [cents, mode, percent](OfficeSettingsWriter& w) { return w.updateNoShowFee(cents, mode, percent); },
        mode ? u"Ausfallhonorar gespeichert."_qs : u"Ausfallhonorar deaktiviert."_qs,
        u"Ausfallhonorar konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateInsuranceScope(InsuranceScope scope) {
    // Two fields depend on the scope and change together: gkvEnabled is false for privateOnly and
    // true for the other scopes.
    co_await optimistic(
        u"updateInsuranceScope"_qs,
        {.gkvEnabled = scope != InsuranceScope::privateOnly, .insuranceScope = storedText(scope)},
        [scope](OfficeSettingsWriter& w) { return w.updateInsuranceScope(scope); },
        u"Abrechnung: "_qs + label(scope) + u'.', u"Abrechnungs-Einstellung konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateOnlineBooking(OnlineBookingOption option) {
    // One choice becomes two flags: off gives false for both, instant gives true for both, and
    // what remains is enabled without automatic confirmation. The writer takes autoConfirm first
    // and enabled second; both are bool, so the compiler would not notice a swap.
    const bool enabled = option != OnlineBookingOption::off;
    const bool autoConfirm = option == OnlineBookingOption::instant;
    co_await optimistic(
        u"updateOnlineBooking"_qs, {.onlineBookingAutoConfirm = autoConfirm, .onlineBookingEnabled = enabled},
        [enabled, autoConfirm](OfficeSettingsWriter& w) { return w.updateOnlineBookingSettings(autoConfirm, enabled); },
        u"Online-Buchung: "_qs + label(option) + u'.', u"Online-Buchung konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateUsesOwnLetterStationery(bool own) {
    co_await optimistic(
        u"updateUsesOwnLetterStationery"_qs, {.usesOwnLetterStationery = own},
        [own](OfficeSettingsWriter& w) { return w.updateUsesOwnLetterStationery(own); },
        own ? u"Briefe werden ohne Briefkopf und Fußzeile erstellt (eigenes Briefpapier)."_qs
            : u"Briefe werden wieder mit Briefkopf und Fußzeile erstellt."_qs,
        u"Einstellung konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateScanEngine(PrescriptionScanEngine engine) {
    // The stored text goes into the record and the label into the toast.
    co_await optimistic(
        u"updateScanEngine"_qs, {.scanEngine = storedText(engine)},
        [engine](OfficeSettingsWriter& w) { return w.updateScanEngine(engine); },
        u"Rezept-Scan: "_qs + label(engine) + u'.', u"Rezept-Scan-Einstellung konnte nicht gespeichert werden."_qs);
}

// ---- Calendar and appointments

QCoro::Task<void> OfficeViewModel::updateShowWeekends(bool show) {
    co_await optimistic(
        u"updateShowWeekends"_qs, {.showWeekends = show},
        [show](OfficeSettingsWriter& w) { return w.updateShowWeekends(show); },
        u"Wochenenden-Einstellung wurde aktualisiert."_qs,
        u"Wochenenden-Einstellung konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateRoomManagementEnabled(bool enabled) {
    // The success text is chosen before the write starts, because optimistic takes both messages
    // ready made.
    co_await optimistic(
        u"updateRoomManagementEnabled"_qs, {.roomManagementEnabled = enabled},
        [enabled](OfficeSettingsWriter& w) { return w.updateRoomManagementEnabled(enabled); },
        enabled ? u"Raumverwaltung aktiviert."_qs : u"Raumverwaltung deaktiviert."_qs,
        u"Raumverwaltung konnte nicht gespeichert werden."_qs);
}

QCoro::Task<void> OfficeViewModel::updateAppointmentDurationPreset(AppointmentDurationPreset preset) {
    // One string serves the shown record and the write, so the two cannot differ.
    const QString stored = storedText(preset);
    co_await optimistic(
        u"updateAppointmentDurationPreset"_qs, {.appointmentDurationPreset = stored},
        [stored](OfficeSettingsWriter& w) { return w.updateAppointmentDurationPreset(stored); },
        u"Terminlängen-Voreinstellung wurde aktualisiert."_qs,
        u"Terminlängen-Voreinstellung konnte nicht gespeichert werden."_qs);
}

// Does not go through optimistic: the state is not changed here, neither before nor after the
// write, so a failure has nothing to undo.
QCoro::Task<void> OfficeViewModel::updateSlotLength(SlotLength length) {
    std::shared_ptr<OfficeSettingsWriter> writer = m_deps.settings;
    if (!writer) co_return;
    // Toasts and context are taken before the suspension. After it the coroutine uses nothing of
    // the view model, which is why it needs no owner guard.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::exception_ptr error;
    try {
        co_await writer->updateSlotLength(minutes(length));
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        toasts->logInfo(where, u"Terminraster wurde aktualisiert."_qs);
        co_return;
    }
    debugLog(u"❌ updateSlotLength failed: "_qs + exceptionText(error));
    toasts->logError(where, u"Terminraster konnte nicht gespeichert werden."_qs);
}

// Asks first, then writes, and shows the new mode last. As the screen has not changed by the time
// of a failure, no rollback is needed.
QCoro::Task<void> OfficeViewModel::updateSchedulingMode(SchedulingMode mode) {
    std::shared_ptr<OfficeSettingsWriter> writer = m_deps.settings;
    const std::optional<Office> before = state().officeRecord();
    // Ends silently without a writer, a record or a context, or when the chosen mode is already
    // the one in effect, so reselecting it opens no dialog.
    if (!writer || !before || mode == before->effectiveSchedulingMode() || !context()) co_return;
    // Set up before the dialog, because the view model may go during either of the two suspensions
    // below.
    OwnerGuard<OfficeViewModel> self(this);
    const bool roster = mode == SchedulingMode::roster;
    const std::optional<bool> confirmed = co_await alert(
        {.title = u"Planungsart umstellen?"_qs,
         .message = roster ? u"Die Planungsart gilt für alle Therapeuten. Im Dienstplan-Modus sind Therapeuten nur an "
                             u"eingetragenen Schichten verfügbar."_qs
                           : u"Die Planungsart gilt für alle Therapeuten. Es gelten wieder die festen wöchentlichen "
                             u"Arbeitszeiten."_qs,
         .confirmLabel = u"Umstellen"_qs,
         .cancelLabel = u"Abbrechen"_qs});
    // Only an explicit yes goes on; a refusal and an empty answer both stop here. The guard is
    // tested first because the next lines call toast() and context() on this object.
    if (!self || confirmed != true) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::exception_ptr error;
    try {
        co_await writer->updateSchedulingMode(mode);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ updateSchedulingMode failed: "_qs + exceptionText(error));
        toasts->logError(where, u"Planungsart konnte nicht geändert werden."_qs);
        co_return;
    }
    // Tested again, since the write was a further suspension. The success toast follows even when
    // the view model has gone.
    if (self) setState(state().withOffice(before->copyWith({.schedulingMode = storedText(mode)})));
    toasts->logInfo(where,
                    roster ? u"Praxis auf Dienstplan umgestellt."_qs : u"Praxis auf feste Arbeitszeiten umgestellt."_qs);
}

}  // namespace halvex
