// The operations that change a therapist: master data, roles, offers, colour, picture, PIN, deletion,
// activation and the calendar feed.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QPointer>
#include <QUuid>

namespace halvex {

namespace {

// The palette index of a colour; none for a colour outside the palette.
std::optional<int> paletteIndexOf(const QColor& color) {
    // Compares all four channels, so a palette colour with a different alpha is not found. If two
    // entries were equal, the lower index would win.
    for (std::size_t i = 0; i < kTherapistPalette.size(); ++i)
        if (QColor::fromRgba(kTherapistPalette[i]).rgba() == color.rgba()) return int(i);
    return std::nullopt;
}

// Keeps absent and empty apart: no value becomes JSON null, which clears the column, while an
// empty text stays an empty string.
Json nullableText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

// ---- Master data

QCoro::Task<void> TherapistDetailViewModel::saveTherapist() {
    // A second save while one is running is dropped. There is no wait between this check and
    // setting the flag, so two calls cannot both pass.
    if (m_saving) co_return;
    const QString first = firstNameController.text().trimmed();
    const QString last = lastNameController.text().trimmed();
    // Only the first name is required; the last name may stay empty.
    if (first.isEmpty()) {
        toast().logInfo(context(), u"Vorname fehlt"_qs);
        co_return;
    }
    // The allowance is the administrators' field: anyone else leaves the stored value as it is.
    std::optional<qint64> vacation = record() ? record()->vacationDays : std::nullopt;
    if (m_isAdmin) {
        const QString text = vacationDaysController.text().trimmed();
        // An emptied field clears the allowance instead of keeping the old number.
        vacation.reset();
        if (!text.isEmpty()) {
            bool ok = false;
            // The whole text has to be a whole number: "25" gives 25, while "25,5" or "25 Tage"
            // ends the save with a message and leaves the form as it is.
            const qint64 days = text.toLongLong(&ok);
            if (!ok) {
                toast().logErrorUnreported(context(), u"Bitte eine gültige Anzahl an Urlaubstagen eingeben."_qs);
                co_return;
            }
            vacation = days;
        }
    }
    // Set only after the input has been accepted, so the early returns above have nothing to
    // reset.
    m_saving = true;
    notify();
    OwnerGuard<TherapistDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool failed = false;
    // Only exceptions end in the handler below, such as the missing services thrown by the two
    // methods called here. A write that is refused without an exception is told by those methods
    // themselves, so the user does not get two messages.
    try {
        if (record())
            co_await updateLoadedTherapist(first, last, vacation);
        else
            co_await saveNewTherapist(first, last, vacation);
    } catch (const std::exception& e) {
        debugLog(u"❌ Therapeut speichern: "_qs + QString::fromUtf8(e.what()));
        failed = true;
    }
    if (failed) toasts->logError(where, u"Speichern fehlgeschlagen. Bitte erneut versuchen."_qs);
    // The message above goes through the kept toast reference and can be shown after the page has
    // closed; the flag and notify() belong to the view model and cannot be touched then.
    if (!self) co_return;
    m_saving = false;
    notify();
}

// Builds the record from the form and the state, stores it and then switches the page from the
// empty form to the stored therapist.
QCoro::Task<void> TherapistDetailViewModel::saveNewTherapist(QString first, QString last,
                                                             std::optional<qint64> vacation) {
    // Caught in saveTherapist, which tells the user and releases the saving flag.
    if (!m_deps.office || !m_deps.entities) throw std::runtime_error("no sync services");
    OwnerGuard<TherapistDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 officeId = co_await m_deps.office->getOfficeId();
    // Closing the page before this point stores nothing, since the rest of the record is read from
    // the view model.
    if (!self) co_return;
    Therapist t;
    t.firstName = first;
    t.lastName = last;
    t.color = state().initialColorIndex;
    t.officeId = officeId;
    t.phoneNumber = phoneController.text().trimmed();
    t.email = emailController.text().trimmed();
    t.vacationDays = vacation;
    // Roles and service blocks ticked before the therapist had an id exist only in the state,
    // because the toggle methods send nothing without one. This is where they are first written.
    t.roles = encodeTherapistRoleList(state().roles);
    t.serviceBlockIds = Therapist::encodeServiceBlockIds(state().assignedServiceBlockIds);
    t.gender = state().gender ? std::optional<QString>(enumName(*state().gender)) : std::nullopt;
    t.active = true;
    t.deleted = false;
    const std::optional<Therapist> stored = co_await m_deps.entities->add(t);
    // A record without an id counts as failed: the listener and every later change address the
    // therapist by it.
    if (!stored || !stored->id) {
        toasts->logError(where, u"Therapeut konnte nicht gespeichert werden."_qs);
        co_return;
    }
    if (!self) co_return;
    TherapistDetailState next = state();
    // Only the record itself is filled in. From here on state().therapistId() has a value, so
    // further ticks are written one by one instead of waiting for a save.
    next.therapist = TherapistWithDetails{.therapist = *stored};
    next.editMode = false;
    announce(std::move(next));
    toasts->logInfo(where, u"Therapeut gespeichert: "_qs + first + u' ' + last);
    listenForTherapist(*stored->id);
}

// Writes the form against the stored record. When the record is gone or the write fails, the
// method returns before edit mode is switched off, so the form stays open with what was typed.
QCoro::Task<void> TherapistDetailViewModel::updateLoadedTherapist(QString first, QString last,
                                                                  std::optional<qint64> vacation) {
    if (!m_deps.entities) throw std::runtime_error("no sync services");
    OwnerGuard<TherapistDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // The fields the user left follow the stored record while the form is open (refillUntouched), so
    // only what was typed differs from it; roles and blocks are written as they are ticked.
    const Therapist base = *record();
    // Whatever is not named here comes from the base and therefore shows no difference. Roles,
    // service blocks and colour are left out on purpose: saving the form must not write over ticks
    // that are sent separately.
    const Therapist changed = base.copyWith({
        .firstName = first,
        .lastName = last,
        .phoneNumber = phoneController.text().trimmed(),
        .email = emailController.text().trimmed(),
        .vacationDays = vacation,
        .gender = state().gender ? std::optional<QString>(enumName(*state().gender)) : std::nullopt,
    });
    const UpdateResult result = co_await updateChecked(*m_deps.entities, changed, base);
    if (result == UpdateResult::Gone) {
        tellDeletedElsewhere(*toasts, where, u"Der Therapeut"_qs);
        co_return;
    }
    if (result != UpdateResult::Updated) {
        toasts->logError(where, u"Therapeut konnte nicht gespeichert werden."_qs);
        co_return;
    }
    // The write is done by now, but the state can be changed only while the view model exists.
    if (!self) co_return;
    TherapistDetailState next = state();
    next.editMode = false;
    announce(std::move(next));
    toasts->logInfo(where, u"Therapeut aktualisiert: "_qs + first + u' ' + last);
}

// ---- Single columns

QCoro::Task<bool> TherapistDetailViewModel::writeTherapistFields(qint64 id, Json fields) {
    // Writes just the named columns and compares them with no earlier record. A missing service is
    // reported as a failed write, so callers need only one error path.
    if (!m_deps.entities) co_return false;
    co_return co_await m_deps.entities->updateFields<Therapist>(id, std::move(fields));
}

namespace {

// Sends the queued ticks of one column until the queue is empty; held by the confirmed writes, so that
// ticks made before the page went are all written and told.
template <typename T, typename Write, typename Told>
QCoro::Task<void> sendQueuedTicks(std::shared_ptr<PendingTicks<T>> ticks, bool canWrite, Write write, Told told) {
    // The queue is asked again after each write, so a tick made while another was being written is
    // sent by this same loop.
    while (const std::optional<typename PendingTicks<T>::Write> next = ticks->takeNext()) {
        // Without a service the write is skipped and each tick is reported as failed, which
        // empties the queue instead of leaving ticks pending.
        const bool ok = canWrite && co_await write(next->member, next->selected);
        // The queue learns the outcome before the user does, so the pending mark is already
        // settled when the message appears.
        ticks->written(next->member, ok);
        told(next->member, next->selected, ok);
    }
    // No wait lies between finding the queue empty and this call, so no tick can slip in and be
    // left without a sender.
    ticks->stopSending();
}

}  // namespace

// A tick shows at once and stays over every record until one shows it (PendingTicks). The ticks of a
// column are written one after another in the order made, each adding or removing its one member from
// the column's value at the backend: a tick another desk made in the same column meanwhile stays, and
// no answer overtakes another. The sending is a confirmed job: it goes on when the page goes.
template <typename T, typename Write, typename Told>
ConfirmedJob* TherapistDetailViewModel::sendTicks(const std::shared_ptr<PendingTicks<T>>& ticks, Write write, Told told) {
    // A sender is already running for this column and will take the new tick from the queue. The
    // null result tells the caller that there is no job of its own to wait for.
    if (!ticks->startSending()) return nullptr;
    // Worked out now, because the job may outlive the view model and must not read m_deps later.
    const bool canWrite = m_deps.entities != nullptr;
    // The job holds copies and a shared pointer to the queue, never the view model.
    // sendQueuedTicks takes its arguments by value, so they stay valid in its own frame.
    ConfirmedJob* job = startConfirmed(
        u"Therapeut: Häkchen"_qs,
        [ticks, canWrite, write, told](ConfirmedJob*) { return sendQueuedTicks(ticks, canWrite, write, told); });
    return job;
}

QCoro::Task<void> TherapistDetailViewModel::toggleRole(TherapistRole role, bool selected) {
    // Roles of a stored therapist are changed by administrators only. While a new one is being
    // entered the tick alters nothing but the state, so it is let through.
    if (state().hasTherapist() && !m_isAdmin) co_return;
    TherapistDetailState next = state();
    next.roles = withMember(next.roles, role, selected);
    // Shown before anything is written, so the box does not wait for the backend.
    announce(std::move(next));
    const std::optional<qint64> id = state().therapistId();
    if (!id) co_return;
    // Has to be queued before sendTicks, whose loop ends as soon as it finds the queue empty.
    m_roleTicks->tick(role, selected);
    UniversalEntityService* entities = m_deps.entities;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    ConfirmedJob* job = sendTicks(
        m_roleTicks,
        [entities, id = *id](TherapistRole r, bool on) {
            // The new value is computed from the column's current content, not from the state. If
            // the page shows role A, another desk has added B and the user ticks C, the column
            // ends up with A, B and C.
            return entities->updateFieldFromCurrent<Therapist>(id, u"roles"_qs, [r, on](const Json& current) {
                // A column holding null counts as having no roles, so the first tick starts from
                // an empty set.
                const auto stored = current.is_string() ? std::optional<QString>(QString::fromStdString(current.get<std::string>()))
                                                        : std::nullopt;
                return nullableText(encodeTherapistRoleList(withMember(therapistRoleSet(stored), r, on)));
            });
        },
        [toasts, where](TherapistRole r, bool on, bool ok) {
            if (ok)
                toasts->logInfo(where, (on ? u"Rolle zugewiesen: "_qs : u"Rollen-Zuweisung aufgehoben: "_qs) + label(r));
            else
                toasts->logError(where, u"Rolle konnte nicht gespeichert werden."_qs);
        });
    // Only the call that started the sender waits for it. For a tick made while a sender is
    // running this method ends at once, before that tick has been written.
    if (job) co_await job->untilEnded();
}

// Works like toggleRole with its own queue and column, but is open to anyone who may manage this
// therapist, not just administrators.
QCoro::Task<void> TherapistDetailViewModel::toggleServiceBlock(qint64 serviceBlockId, bool selected) {
    if (state().hasTherapist() && !canManageThisTherapist()) co_return;
    TherapistDetailState next = state();
    next.assignedServiceBlockIds = withMember(next.assignedServiceBlockIds, serviceBlockId, selected);
    announce(std::move(next));
    const std::optional<qint64> id = state().therapistId();
    if (!id) co_return;
    m_blockTicks->tick(serviceBlockId, selected);
    UniversalEntityService* entities = m_deps.entities;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    ConfirmedJob* job = sendTicks(
        m_blockTicks,
        [entities, id = *id](qint64 block, bool on) {
            return entities->updateFieldFromCurrent<Therapist>(id, u"service_block_ids"_qs, [block, on](const Json& current) {
                // A throwaway record, used only for its decoding of the stored text into a set. If
                // the column is null, the field keeps its default.
                Therapist stored;
                if (current.is_string()) stored.serviceBlockIds = QString::fromStdString(current.get<std::string>());
                return nullableText(Therapist::encodeServiceBlockIds(withMember(stored.serviceBlockIdSet(), block, on)));
            });
        },
        [toasts, where](qint64, bool, bool ok) {
            // Only failures are told here; a successful tick is already visible in the box.
            if (!ok) toasts->logError(where, u"Leistung konnte nicht gespeichert werden."_qs);
        });
    if (job) co_await job->untilEnded();
}

// Each assignment is a link record of its own, not a value in a shared column, so no tick queue is
// used. The treatment is taken by value because its name is needed for the message after the wait.
QCoro::Task<void> TherapistDetailViewModel::onTreatmentToggle(Treatment treatment, bool selected) {
    const std::optional<qint64> id = state().therapistId();
    if (!id || !treatment.id || !canManageThisTherapist() || !m_deps.links) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool ok = true;
    // Only an exception counts as a failure here. It is logged and turned into a flag, so one
    // place below chooses the message.
    try {
        if (selected)
            co_await m_deps.links->addAssociation<TherapistTreatment, Therapist, Treatment>(*id, *treatment.id);
        else
            co_await m_deps.links->removeAssociation<TherapistTreatment, Therapist, Treatment>(*id, *treatment.id);
    } catch (const std::exception& e) {
        debugLog(u"❌ Behandlung zuweisen: "_qs + QString::fromUtf8(e.what()));
        ok = false;
    }
    if (!ok)
        toasts->logError(where, u"Behandlung konnte nicht gespeichert werden."_qs);
    else
        toasts->logInfo(
            where,
            (selected ? u"Behandlung zugewiesen: "_qs : u"Behandlungs-Zuweisung aufgehoben: "_qs) + treatment.name);
}

QCoro::Task<void> TherapistDetailViewModel::updateColor(QColor color) {
    const std::optional<qint64> id = state().therapistId();
    // The palette index is stored, not the colour, so a colour outside the palette is ignored
    // without a message.
    const std::optional<int> index = paletteIndexOf(color);
    if (!id || !m_isAdmin || !index || !m_deps.therapists) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok = co_await m_deps.therapists->updateTherapistColor(*id, *index);
    if (ok)
        toasts->logInfo(where, u"Farbe geändert."_qs);
    else
        toasts->logError(where, u"Farbe konnte nicht geändert werden."_qs);
}

QCoro::Task<void> TherapistDetailViewModel::toggleActive() {
    const Therapist* t = record();
    if (!t || !t->id || !can(OfficePermission::manageTherapists)) co_return;
    // The opposite of the loaded value is worked out before the write starts, and the record
    // pointer is not used after the wait. The double braces build a JSON object with one key.
    co_await writeTherapistFields(*t->id, Json{{"active", !t->active}});
}

// ---- PIN and deletion

QCoro::Task<void> TherapistDetailViewModel::setTherapistPin() {
    const Therapist* t = record();
    if (!t || !t->id || !context() || !m_deps.appLock) co_return;
    // The id and name are copied because the record may be replaced while the prompt is open. The
    // PIN then still goes to the therapist named in the prompt.
    const qint64 id = *t->id;
    const QString name = t->formattedName();
    OwnerGuard<TherapistDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const std::optional<QString> pin = co_await m_deps.promptNewPin(
        u"Wähle einen 4-stelligen PIN — keine drei gleichen Ziffern, keine Folge, keine Jahreszahl."_qs,
        u"PIN für "_qs + name);
    // The guard has to come first, since isDisposed() may be called only on a living view model.
    // No PIN means the prompt was cancelled, which needs no message.
    if (!self || isDisposed() || !pin) co_return;
    const bool ok = co_await m_deps.appLock->setTherapistPin(id, *pin);
    if (ok)
        toasts->logInfo(where, u"PIN für "_qs + name + u" gespeichert."_qs);
    else
        toasts->logError(where, u"PIN konnte nicht gespeichert werden."_qs);
}

// Returns true only when the record was deleted. A missing right, id or service gives false
// without a message, a failed write gives false with one.
QCoro::Task<bool> TherapistDetailViewModel::deleteTherapist() {
    const std::optional<qint64> id = state().therapistId();
    if (!id || !m_isAdmin || !m_deps.entities) co_return false;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok = co_await m_deps.entities->delete_<Therapist>(*id);
    if (ok)
        toasts->logInfo(where, u"Therapeut gelöscht."_qs);
    else
        toasts->logError(where, u"Therapeut konnte nicht gelöscht werden."_qs);
    co_return ok;
}

// ---- Picture

QCoro::Task<void> TherapistDetailViewModel::imageOperation(std::function<QCoro::Task<bool>(qint64)> run, QString done,
                                                           QString failed) {
    // Common frame of the picture operations: it checks the right, runs the given call with the
    // therapist's id and shows one of the two texts. The callable is a by-value parameter, so its
    // captures live until the awaited call has ended.
    const std::optional<qint64> id = state().therapistId();
    if (!id || !canEditImage() || !m_deps.therapists) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok = co_await run(*id);
    if (ok)
        toasts->logInfo(where, done);
    else
        toasts->logError(where, failed);
}

QCoro::Task<void> TherapistDetailViewModel::removeImage() {
    // The pointer may be null at this point: imageOperation returns before running the lambda when
    // there is no service.
    TherapistService* service = m_deps.therapists;
    co_await imageOperation([service](qint64 id) { return service->removeImage(id); }, u"Bild gelöscht."_qs,
                            u"Bild konnte nicht gelöscht werden."_qs);
}

QCoro::Task<void> TherapistDetailViewModel::pickAndUploadImage() {
    // The right is checked before the dialog opens, so nobody picks a file that cannot be
    // uploaded. imageOperation checks it again, because it may have changed while the dialog was
    // open.
    if (!state().therapistId() || !canEditImage() || !m_deps.pickImage) co_return;
    OwnerGuard<TherapistDetailViewModel> self(this);
    const std::optional<PickedImage> picked = co_await m_deps.pickImage();
    // A dialog closed without a file is no failure.
    if (!self || !picked) co_return;
    TherapistService* service = m_deps.therapists;
    co_await imageOperation(
        [service, picked](qint64 id) { return service->uploadImageFromBytes(id, picked->bytes, picked->extension); },
        u"Bild hochgeladen."_qs, u"Bild konnte nicht hochgeladen werden."_qs);
}

QCoro::Task<void> TherapistDetailViewModel::uploadImageFromBytes(QByteArray bytes) {
    TherapistService* service = m_deps.therapists;
    // The extension is fixed, so callers have to pass PNG data. A picked file goes through
    // pickAndUploadImage, which keeps its own extension.
    co_await imageOperation([service, bytes](qint64 id) { return service->uploadImageFromBytes(id, bytes, u"png"_qs); },
                            u"Bild hochgeladen."_qs, u"Bild konnte nicht hochgeladen werden."_qs);
}

// ---- Calendar feed

QString TherapistDetailViewModel::newCalendarFeedToken() {
    // Joins two random UUIDs, the first with hyphens (36 characters) and the second as plain hex
    // digits (32), which gives 68 lower-case characters.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() +
           QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QCoro::Task<void> TherapistDetailViewModel::generateCalendarFeedToken() {
    // Creating a link again replaces the token in the column, so only the newest one stays stored.
    const std::optional<qint64> id = state().therapistId();
    if (!id || !canSeePersonalSections()) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok =
        co_await writeTherapistFields(*id, Json{{"calendar_feed_token", newCalendarFeedToken().toStdString()}});
    if (ok)
        toasts->logInfo(where, u"Kalender-Feed-Link erstellt."_qs);
    else
        toasts->logError(where, u"Feed-Link konnte nicht erstellt werden."_qs);
}

QCoro::Task<void> TherapistDetailViewModel::disableCalendarFeed() {
    const std::optional<qint64> id = state().therapistId();
    if (!id || !canSeePersonalSections()) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Null empties the column, so no token is left; generateCalendarFeedToken fills it again with
    // a new one.
    const bool ok = co_await writeTherapistFields(*id, Json{{"calendar_feed_token", nullptr}});
    if (ok)
        toasts->logInfo(where, u"Kalender-Feed deaktiviert."_qs);
    else
        toasts->logError(where, u"Kalender-Feed konnte nicht deaktiviert werden."_qs);
}

// ---- QML entry points

QmlAnswer* TherapistDetailViewModel::setRole(const QString& stored, bool selected) {
    const std::optional<TherapistRole> role = fromStoredExact<TherapistRole>(QStringView(stored));
    // A text that matches no role exactly changes nothing, but QML still gets an answer object to
    // wait on.
    if (!role) return QmlAnswer::of(noOperation());
    return QmlAnswer::of(toggleRole(*role, selected));
}

QmlAnswer* TherapistDetailViewModel::setTreatment(qint64 treatmentId, bool selected) {
    // The full record is looked up because the toggle needs the name for its message. An id that
    // is not among the loaded treatments is ignored.
    for (const Treatment& t : state().treatments)
        if (t.id == treatmentId) return QmlAnswer::of(onTreatmentToggle(t, selected));
    return QmlAnswer::of(noOperation());
}

QmlAnswer* TherapistDetailViewModel::setColorIndex(int paletteIndex) {
    // Checked before the array is read, since the index comes from QML. updateColor then turns the
    // colour back into its index and checks the administrator right.
    if (paletteIndex < 0 || paletteIndex >= int(kTherapistPalette.size())) return QmlAnswer::of(noOperation());
    return QmlAnswer::of(updateColor(QColor::fromRgba(kTherapistPalette[std::size_t(paletteIndex)])));
}

}  // namespace halvex
