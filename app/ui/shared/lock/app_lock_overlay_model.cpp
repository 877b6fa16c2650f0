/*
 * Connects the app lock with the overlay that unlocks it: it offers the people who may unlock as
 * tiles, runs the PIN prompt and keeps keys away from the screens behind. Lock states arrive in
 * onState, which replaces m_state, and the rest reads that copy. A tile's key goes to openPrompt,
 * which binds the matching check into the prompt; submitPin and submitLegacyPin then run it. When
 * the lock opens for a different person, afterUnlock resets the navigation and looks for that
 * person's current appointment. Without a lock service the model subscribes to nothing and opens
 * no prompt.
 */
#include "ui/shared/lock/app_lock_overlay_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/app_lock/pin_rules.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/tracking/tracking_service.h"
#include "ui/shared/lock/lock_layout.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/dialog_host.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

namespace halvex {

namespace {

// The lock and appointment services are looked up once, here, so they must be registered before
// the model is built and outlive it. Tracking, dialogs and the router are looked up at the time of
// the call, so they may appear later.
AppLockOverlayModel::Sources registrySources() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    AppLockOverlayModel::Sources s;
    if (registry.isRegistered<AppLockService>()) s.lock = &registry.get<AppLockService>();
    s.track = [](const QString& event, const Json& properties) {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (r.isRegistered<TrackingService>()) r.get<TrackingService>().track(event, properties);
    };
    if (registry.isRegistered<AppointmentService>()) {
        AppointmentService* appointments = &registry.get<AppointmentService>();
        s.appointments = [appointments] { return appointments->observeAppointmentsWithDetails(); };
    }
    // Dialogs go first, then routes are popped until the router has nothing more to pop, which
    // leaves its bottom route.
    s.resetNavigation = [] {
        DialogHost::shared().dismissAll();
        if (AppRouter* router = AppRouter::shared())
            while (router->canPop()) router->pop();
    };
    s.openAppointment = [](const AppointmentWithDetails& a) {
        if (AppRouter* router = AppRouter::shared()) router->navigate(routeTo(AppointmentDetailRouteArgs{.appointment = a}));
    };
    s.installInputFilter = true;
    return s;
}

// An unknown role is reported as receptionist, so the tracking event carries a role in any case.
QString roleWord(std::optional<UserRole> role) { return storedText(role.value_or(UserRole::receptionist)); }

bool legacyStored(const std::optional<QString>& hash) { return hash && PinUtils::isLegacyHash(*hash); }

// QML's numbers are doubles, so the cooldown's end is passed as one; millisecond timestamps stay
// exact in it, and 0 stands for no cooldown. An invalid ring colour is passed on along with
// hasRingColor = false.
QVariantMap tileMap(const QString& key, const QString& kind, const QString& name, const QString& subtitle,
                    const std::optional<QString>& imageUrl, bool active, QColor ring, QColor avatar,
                    const LockAttemptInfo& attempts) {
    return QVariantMap{
        {u"key"_qs, key},
        {u"kind"_qs, kind},
        {u"name"_qs, name},
        {u"subtitle"_qs, subtitle},
        {u"imageUrl"_qs, imageUrl.value_or(QString())},
        {u"active"_qs, active},
        {u"ringColor"_qs, ring},
        {u"avatarColor"_qs, avatar},
        {u"hasRingColor"_qs, ring.isValid()},
        {u"failedCount"_qs, attempts.failedCount},
        {u"cooldownUntilMs"_qs, double(attempts.cooldownUntilMs.value_or(0))},
        {u"lockedOut"_qs, attempts.lockedOut},
    };
}

}  // namespace

AppLockOverlayModel::AppLockOverlayModel(QObject* parent) : AppLockOverlayModel(registrySources(), parent) {}

// The clock gets its default before the early return, so m_sources.nowMs can be called even in a
// model without a lock service.
AppLockOverlayModel::AppLockOverlayModel(Sources sources, QObject* parent) : QObject(parent), m_sources(std::move(sources)) {
    if (!m_sources.nowMs) m_sources.nowMs = [] { return Clock::now().millisFloor(); };
    if (!m_sources.lock) return;
    m_state = m_sources.lock->currentState();
    // When the app starts locked, onState sees no change from unlocked to locked and records
    // nobody, so the person is taken from the initial state.
    if (m_state.locked) m_personBeforeLock = m_state.actingPersonKey();
    m_sub = m_sources.lock->observeState().listen(this, [this](const AppLockState& s) { onState(s); });
    if (m_sources.installInputFilter && qApp) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
}

// The flag keeps this from removing a filter that the constructor did not install.
AppLockOverlayModel::~AppLockOverlayModel() {
    if (m_filterInstalled && qApp) qApp->removeEventFilter(this);
}

// swallowsKey lets keys through to this item and its descendants while the app is locked; with no
// layer set, no item gets them.
void AppLockOverlayModel::setLockLayer(QQuickItem* item) {
    if (m_lockLayer == item) return;
    m_lockLayer = item;
    Q_EMIT lockLayerChanged();
}


// The old lock flag and person are read before m_state is overwritten, because the new state alone
// cannot tell whether the lock has just closed or who was working before. A further locked state,
// for example with a new count of failed attempts, leaves an open prompt alone, while an unlocked
// state closes it. stateChanged comes last, when the prompt and the remembered person already fit
// the new state.
void AppLockOverlayModel::onState(const AppLockState& s) {
    const bool wasLocked = m_state.locked;
    const QString personBefore = m_state.actingPersonKey();
    m_state = s;
    if (!wasLocked && s.locked) {
        m_personBeforeLock = personBefore;
        m_questionnaireError.clear();
        Q_EMIT questionnaireErrorChanged();
    } else if (wasLocked && !s.locked) {
        closePrompt();
        afterUnlock(s);
    } else if (!s.locked) {
        closePrompt();
    }
    Q_EMIT stateChanged();
}

// If therapist 7 was working and unlocks again, the function returns and the screens stay open. If
// therapist 9 unlocks instead, the navigation is reset, actingPersonChanged is emitted and the
// current appointment of 9 is looked up. For other kinds of access therapistId stays empty and no
// appointment is opened.
void AppLockOverlayModel::afterUnlock(const AppLockState& s) {
    const QString person = s.actingPersonKey();
    if (person == m_personBeforeLock) return;  // the same person after the inactivity lock keeps the open screens
    m_personBeforeLock = person;
    OwnerGuard<AppLockOverlayModel> self(this);
    const std::optional<qint64> therapistId = s.activeAccessType == ActiveAccessType::therapist ? s.activeTherapistId : std::nullopt;
    // Deferred to the next turn of the event loop, so that onState has finished and emitted
    // stateChanged before routes are popped. The id is captured by value and does not depend on
    // m_state at that later time.
    QTimer::singleShot(0, this, [self, therapistId] {
        if (!self) return;
        if (self->m_sources.resetNavigation) self->m_sources.resetNavigation();
        Q_EMIT self->actingPersonChanged();
        if (therapistId) self->openCurrentAppointment(*therapistId);
    });
}

// Takes the first list the stream delivers and does not follow later changes. The model may be
// destroyed while the coroutine waits, so the guard is checked before members are used again.
QCoro::Task<void> AppLockOverlayModel::openCurrentAppointment(qint64 therapistId) {
    if (!m_sources.appointments) co_return;
    OwnerGuard<AppLockOverlayModel> self(this);
    // Taken before the wait, so the appointment is chosen for the moment of the call however long
    // the list takes. The clock gives milliseconds and the search is passed microseconds: 5 ms
    // become 5000.
    const qint64 nowMicros = m_sources.nowMs() * 1000;
    const auto list = co_await m_sources.appointments().first();
    if (!self || !list) co_return;
    const auto current = currentAppointmentOf(*list, therapistId, nowMicros);
    if (current && self->m_sources.openAppointment) self->m_sources.openAppointment(*current);
}

// The tiles come in a fixed order: the signed-in account, the local users, then the active
// therapists. Their keys are built with the same functions and constant that openPrompt compares
// against, so a change to one side must be made on the other.
QVariantList AppLockOverlayModel::tiles() const {
    QVariantList out;
    if (m_state.authenticatedUser) {
        const UserProfile& p = *m_state.authenticatedUser;
        // The person's name as the team lists it (the e-mail address when the profile has no name).
        out << tileMap(kAuthenticatedUserEntityKey, u"account"_qs, p.formattedName(), label(p.userRole()), p.imageUrl,
                       m_state.isAuthenticatedUserContext(), QColor(), QColor(), m_state.attemptsFor(kAuthenticatedUserEntityKey));
    }
    for (const auto& p : m_state.localUsers) {
        const QString key = userProfileEntityKey(p.id);
        // The access type is compared along with the id, so an id left in the state under another
        // kind of access does not mark the tile as active.
        out << tileMap(key, u"local"_qs, p.formattedName(), label(p.userRole()), p.imageUrl,
                       m_state.activeAccessType == ActiveAccessType::localUser && m_state.activeUserProfileId == p.id,
                       QColor(), QColor(), m_state.attemptsFor(key));
    }
    for (const auto& t : m_state.therapists) {
        if (!t.active) continue;
        const QString key = therapistEntityKey(t.id);
        QColor ring = QColor::fromRgba(t.getColor());
        QColor avatar = ring;
        // The avatar is the ring's colour at 18 % opacity, an alpha of about 46 out of 255.
        avatar.setAlphaF(0.18f);
        out << tileMap(key, u"therapist"_qs, t.formattedName(), u"Therapeut"_qs, t.imageUrl,
                       m_state.activeTherapistId.has_value() && m_state.activeTherapistId == t.id, ring, avatar,
                       m_state.attemptsFor(key));
    }
    return out;
}

QString AppLockOverlayModel::subtitleFor(int pinLength) const {
    // Test practices accept the build's test PINs; the prompt never shows them.
    if (m_state.isTestPractice) return u"Testpraxis — Bitte den "_qs + QString::number(pinLength) + u"-stelligen Test-PIN eingeben."_qs;
    return u"Bitte "_qs + QString::number(pinLength) + u"-stelligen PIN eingeben."_qs;
}

// Opens nothing while the app is unlocked, during the questionnaire lock, or for a person who is
// locked out or cooling down. The person is looked up again in the current state, since the tile
// may be older than it. The prompt is built in a local and moved into m_prompt at the end, so an
// unknown key leaves an open prompt as it was.
void AppLockOverlayModel::openPrompt(const QString& key) {
    if (!m_sources.lock || !m_state.locked || m_state.questionnaireLock) return;
    const LockAttemptInfo attempts = m_state.attemptsFor(key);
    if (attempts.lockedOut || attempts.isInCooldown(m_sources.nowMs())) return;
    AppLockService* lock = m_sources.lock;
    Prompt p;
    p.key = key;
    if (key == kAuthenticatedUserEntityKey) {
        if (!m_state.authenticatedUser) return;
        // Copied, as the later local user and therapist are too: onState may replace m_state while
        // the prompt is open, and the checks for those two keep their copy until the PIN is
        // submitted.
        const UserProfile profile = *m_state.authenticatedUser;
        p.title = u"PIN von "_qs + profile.formattedName();
        p.missingPinMessage = u"Für diesen Benutzer wurde noch kein PIN generiert. Bitte zuerst im Profil einen PIN anlegen."_qs;
        p.pinLength = profile.userRole() == UserRole::admin ? 6 : 4;
        // An admin whose stored hash is a legacy one gets pinLength 6 and legacyLength 4, so a PIN
        // of four digits can be tried through submitLegacyPin before the entry is full. With a
        // newer hash, or a role whose PIN has 4 digits anyway, it is 0 and that path is off.
        p.legacyLength = p.pinLength >= 5 && legacyStored(profile.unlockPinHash) ? 4 : 0;
        p.verify = [lock](const QString& pin) { return lock->unlockAuthenticatedUserWithPin(pin); };
    } else if (key.startsWith(u"user_profile_")) {
        const auto it = std::find_if(m_state.localUsers.begin(), m_state.localUsers.end(),
                                     [&](const UserProfile& u) { return userProfileEntityKey(u.id) == key; });
        if (it == m_state.localUsers.end()) return;
        const UserProfile profile = *it;
        p.title = u"PIN von "_qs + profile.formattedName();
        p.missingPinMessage = u"Für diesen Benutzer wurde noch kein PIN generiert. Bitte im Praxis-Bereich einen PIN vergeben."_qs;
        p.pinLength = profile.userRole() == UserRole::admin ? 6 : 4;
        p.legacyLength = p.pinLength >= 5 && legacyStored(profile.unlockPinHash) ? 4 : 0;
        p.verify = [lock, profile](const QString& pin) { return lock->unlockLocalUserWithPin(profile, pin); };
    } else if (key.startsWith(u"therapist_")) {
        const auto it = std::find_if(m_state.therapists.begin(), m_state.therapists.end(),
                                     [&](const Therapist& t) { return therapistEntityKey(t.id) == key; });
        // tiles leaves inactive therapists out, and a key kept from an earlier list is refused
        // here.
        if (it == m_state.therapists.end() || !it->active) return;
        const Therapist therapist = *it;
        p.title = u"PIN von "_qs + therapist.formattedName();
        p.missingPinMessage = u"Für diesen Therapeuten wurde noch kein PIN generiert."_qs;
        p.pinLength = 4;
        p.background = therapistDarkColor(therapist.color);
        p.button = therapistPaletteColor(therapist.color);
        p.verify = [lock, therapist](const QString& pin) { return lock->unlockTherapistWithPin(therapist, pin); };
    } else {
        return;
    }
    p.subtitle = subtitleFor(p.pinLength);
    m_prompt = std::move(p);
    Q_EMIT promptChanged();
}

// Does nothing without a prompt, so onState and the submit methods can both call it for one unlock
// and promptChanged is emitted once.
void AppLockOverlayModel::closePrompt() {
    if (!m_prompt) return;
    m_prompt.reset();
    Q_EMIT promptChanged();
}

// Success gives an empty text. The text for a missing PIN comes from the caller, because it
// depends on whose PIN it is.
QString AppLockOverlayModel::errorTextFor(PinVerificationResult result, const QString& missingPinMessage) {
    switch (result) {
    case PinVerificationResult::success:
        return {};
    case PinVerificationResult::missingPin:
        return missingPinMessage;
    case PinVerificationResult::invalidPin:
        return u"PIN ist nicht korrekt."_qs;
    case PinVerificationResult::unavailable:
        return u"PIN konnte nicht geprüft werden."_qs;
    case PinVerificationResult::forbidden:
        return u"Dafür fehlt die Berechtigung."_qs;
    case PinVerificationResult::coolingDown:
        return u"Zu viele Fehlversuche. Bitte warten."_qs;
    case PinVerificationResult::lockedOut:
        return u"Zu viele Fehlversuche. Bitte abmelden und mit dem Passwort neu anmelden."_qs;
    }
    return {};
}

void AppLockOverlayModel::submitPin(const QString& pin) {
    if (!m_prompt) return;
    // A copy, because the check may change the lock state and thereby close the prompt through
    // onState while its function and texts are still in use.
    const Prompt prompt = *m_prompt;
    const PinVerificationResult r = prompt.verify(pin);
    if (r == PinVerificationResult::success) {
        // The role is read from the service and not from m_state, which need not have received the
        // unlocked state yet.
        if (m_sources.track) m_sources.track(u"unlocked"_qs, Json{{"role", roleWord(m_sources.lock->currentState().effectiveRole).toStdString()}});
        closePrompt();
        return;
    }
    // The prompt may have been closed or opened for someone else during the check; the error then
    // belongs to nobody on screen and is dropped.
    if (!m_prompt || m_prompt->key != prompt.key) return;
    const QString error = errorTextFor(r, prompt.missingPinMessage);
    if (m_prompt->error == error) {
        // The same text again: cleared first so that the entry is emptied once more.
        m_prompt->error.clear();
        Q_EMIT promptChanged();
    }
    m_prompt->error = error;
    Q_EMIT promptChanged();
}

// A failed try leaves the error already shown as it is, unlike submitPin. The call is ignored when
// legacyLength is 0.
void AppLockOverlayModel::submitLegacyPin(const QString& pin) {
    if (!m_prompt || m_prompt->legacyLength == 0) return;
    const PinVerificationResult r = m_prompt->verify(pin);
    if (r == PinVerificationResult::success) {
        if (m_sources.track) m_sources.track(u"unlocked"_qs, Json{{"role", roleWord(m_sources.lock->currentState().effectiveRole).toStdString()}});
        closePrompt();
    }
    // Anything else shows nothing: typing goes on to the full length (the service counted the failure).
}

// The questionnaire lock has no prompt, as openPrompt refuses it, so its error is kept in a member
// of its own. Success falls through with an empty text, which clears the last error.
void AppLockOverlayModel::unlockQuestionnaire(const QString& pin) {
    if (!m_sources.lock) return;
    const PinVerificationResult r = m_sources.lock->unlockQuestionnaireWithPin(pin);
    QString error;
    switch (r) {
    case PinVerificationResult::success:
        break;
    case PinVerificationResult::missingPin:
        error = u"Für diese Praxis wurde kein Fragebogen-PIN vergeben."_qs;
        break;
    case PinVerificationResult::forbidden:
        error = u"Dafür fehlt die Berechtigung."_qs;
        break;
    case PinVerificationResult::unavailable:
        error = u"PIN konnte nicht geprüft werden."_qs;
        break;
    case PinVerificationResult::coolingDown:
    case PinVerificationResult::lockedOut:
        // These two results do not use the text for a missing PIN, so an empty one is passed.
        error = errorTextFor(r, {});
        break;
    default:
        error = u"PIN ist nicht korrekt."_qs;
        break;
    }
    if (error == m_questionnaireError && r != PinVerificationResult::success) {
        // The same text again: cleared first so that the entry is emptied once more.
        m_questionnaireError.clear();
        Q_EMIT questionnaireErrorChanged();
    }
    m_questionnaireError = error;
    Q_EMIT questionnaireErrorChanged();
}

void AppLockOverlayModel::registerActivity() {
    if (m_sources.lock) m_sources.lock->registerActivity();
}

// Tells whether a key event must be stopped before it reaches this receiver. A text field on a
// page behind the lock is no descendant of the lock layer and loses the key, while a PIN field
// inside the layer gets it. A receiver that is neither a window nor an item, such as a shortcut
// object, is refused too, so shortcuts stay silent while the app is locked.
bool AppLockOverlayModel::swallowsKey(QObject* receiver) const {
    if (!m_state.locked) return false;
    if (qobject_cast<QWindow*>(receiver)) return false;  // the window hands the key to its focus item
    auto* item = qobject_cast<QQuickItem*>(receiver);
    return !(item && m_lockLayer && (item == m_lockLayer || m_lockLayer->isAncestorOf(item)));
}

// As a filter on the application it sees an event at the window and again at the item that
// receives it. Activity is therefore counted at the window alone, and for keys just on the press,
// so one input is not counted at each stop. Returning true ends the delivery; that happens to key
// and shortcut events, while pointer events are counted and passed on.
bool AppLockOverlayModel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched)) registerActivity();
        if (swallowsKey(watched)) return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        if (qobject_cast<QWindow*>(watched)) registerActivity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace halvex
