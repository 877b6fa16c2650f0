/*
 * Keeps the local practice record in step with the backend and offers it to readers, as a single
 * lookup or as a stream. A remote load and realtime changes both write to the same local table.
 * The stream chains three sources: the session decides which profile is watched, and the profile
 * which practice row. Asynchronous work can outlast the service, so after waiting it checks
 * m_alive or uses only locals.
 */
#include "data/services/office/local_office_service.h"

#include "core/debug_log.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/current_office.h"

namespace halvex {

LocalOfficeService::LocalOfficeService(OfficeIdProvider officeId, BackendClient& client, db::OfficeDao& dao,
                                       TimerSource& timers, RealtimeReconnectTiming reconnect)
    : m_officeId(std::move(officeId)), m_client(&client), m_dao(&dao) {
    // Both lambdas refer to the client and ask it at each call, so the client must outlive the
    // supervisor.
    m_supervisor = std::make_unique<RealtimeChannelSupervisor>(
        [&client] { return client.auth().currentSession().has_value(); },
        [&client]() -> RealtimeClient& { return client.realtime(); }, timers, reconnect);
}

LocalOfficeService::~LocalOfficeService() {
    *m_alive = false;
    // The change listener holds `this`, so it is cut before the members go away.
    m_changes.cancel();
}

QCoro::Task<std::optional<Office>> LocalOfficeService::getOffice() {
    if (!m_dao) co_return std::nullopt;
    const auto session = m_client ? m_client->auth().currentSession() : std::nullopt;
    co_return co_await currentLocalOffice(*m_dao, m_profiles, session);
}

namespace {

// The values of the stream that `select` gives for the latest value of `outer`; each outer value
// drops the inner stream before it. Errors of both pass on. A replaying result hands its latest value
// to each new listener while it is listened to.
template <typename O, typename T, typename F>
Stream<T> switchToLatest(Stream<O> outer, F select, bool replay = false) {
    Stream<T> out = replay ? Stream<T>::replaying() : Stream<T>();
    auto outerSub = std::make_shared<Subscription>();
    auto innerSub = std::make_shared<Subscription>();
    // The hooks are stored with the output, so they reach its state weakly; a strong pointer would
    // form a cycle that keeps it alive.
    std::weak_ptr<typename Stream<T>::State> weakOut = out.state();
    out.setHooks(
        [outer, select, outerSub, innerSub, weakOut] {
            *outerSub = outer.listen(
                nullptr,
                [select, innerSub, weakOut](const O& v) {
                    // The old inner stream is cut before the new one is chosen, so a late value of
                    // it, such as the former user's practice, cannot reach the output after the
                    // switch.
                    innerSub->cancel();
                    *innerSub = select(v).listen(
                        nullptr,
                        [weakOut](const T& value) {
                            if (auto o = weakOut.lock()) o->add(value);
                        },
                        {}, Stream<T>::forwardErrors(weakOut));
                },
                {}, Stream<T>::forwardErrors(weakOut));
        },
        [outerSub, innerSub, weakOut] {
            outerSub->cancel();
            innerSub->cancel();
            if (auto o = weakOut.lock()) o->resetReplay();
        });
    return out;
}

// Who is signed in, as far as the practice depends on it: the user and the practice of the token.
struct SessionKey {
    std::optional<Session> session;
    friend bool operator==(const SessionKey& a, const SessionKey& b) {
        if (a.session.has_value() != b.session.has_value()) return false;
        // Other parts of the session are left out, so a token refresh with the same user and
        // practice compares equal and causes no switch.
        return !a.session || (a.session->userId() == b.session->userId() && a.session->officeId() == b.session->officeId());
    }
};

// The current session at the first listener and again whenever the user or the token's practice changed
// (a sign-in, a sign-out, a refresh that brought the practice).
Stream<SessionKey> sessionKeys(AuthClient& auth) {
    Stream<SessionKey> out = Stream<SessionKey>::replaying();
    auto sub = std::make_shared<Subscription>();
    auto last = std::make_shared<std::optional<SessionKey>>();
    std::weak_ptr<Stream<SessionKey>::State> weakOut = out.state();
    AuthClient* client = &auth;
    auto publish = [client, last, weakOut] {
        SessionKey key{client->currentSession()};
        if (*last && **last == key) return;
        *last = key;
        if (auto o = weakOut.lock()) o->add(key);
    };
    out.setHooks(
        [client, sub, publish] {
            *sub = client->onAuthStateChange().listen(nullptr, [publish](const AuthState&) { publish(); });
            // The auth stream is joined first, then the current session is sent; should that
            // stream report the same session at once, `last` drops the second copy.
            publish();
        },
        [sub, last, weakOut] {
            sub->cancel();
            // Forgetting the last key lets the next first listener receive the current session
            // even if it is unchanged.
            last->reset();
            if (auto o = weakOut.lock()) o->resetReplay();
        });
    return out;
}

}  // namespace

// Follows the signed-in user: a stream taken before a sign-in (or before another user's) shows that
// user's practice once the session is there.
Stream<std::optional<Office>> LocalOfficeService::observeOffice() {
    if (!m_dao) return {};
    db::OfficeDao* dao = m_dao;
    if (!m_client) return dao->watchOffice();
    db::UserProfileDao* profiles = m_profiles;
    // Example: signed out, the first local row is watched. After a sign-in whose token names
    // practice 7, a profile reported as none leads to row 7; if the profile then arrives with
    // practice 9, row 9 takes over.
    return switchToLatest<SessionKey, std::optional<Office>>(
        sessionKeys(m_client->auth()), [dao, profiles](const SessionKey& key) -> Stream<std::optional<Office>> {
            const std::optional<Session> session = key.session;
            if (!session || !profiles) return dao->watchOffice();
            return switchToLatest<std::optional<UserProfile>, std::optional<Office>>(
                profiles->observeByUuid(session->userId()), [dao, session](const std::optional<UserProfile>& profile) {
                    const auto id = practiceIdOf(profile, session);
                    return id ? dao->watchOfficeById(*id) : dao->watchOffice();
                });
        },
        true);
}

// Returns the id of the stored practice, or none after an empty answer, a row without an id or an
// error. Errors are logged and do not reach the caller.
QCoro::Task<std::optional<qint64>> LocalOfficeService::initialLoadFromRemote() {
    if (!m_client || !m_dao) co_return std::nullopt;
    const std::weak_ptr<bool> alive = m_alive;
    db::OfficeDao* dao = m_dao;  // the database outlives the service
    QString failure;
    std::optional<qint64> id;
    try {
        const Json rows = co_await m_client->from(u"office"_qs).select().limit(1).rows();
        // The throw ends in the handler below, so nothing is written for a closed service.
        if (alive.expired()) throw std::runtime_error("office service closed");
        if (rows.is_array() && !rows.empty()) {
            const Office office = Office::fromJson(rows[0]);
            if (office.id) {
                co_await dao->replaceOffice(office);
                // Other rows are removed only after the new one is stored, so a failed write
                // leaves the old cache in place.
                co_await dao->deleteOtherOffices(*office.id);
                id = office.id;
            }
        } else {
            debugLog(u"⚠️ Praxisdaten: keine Praxis vom Backend erhalten."_qs);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"❌ Failed to load office from remote: "_qs + failure);
    co_return id;
}

// Derives the state from the postal code of the local row and writes it to the backend only if the
// field there is blank; a value already set wins even when the postal code suggests another. The
// local row is not changed here.
QCoro::Task<void> LocalOfficeService::backfillFederalStateIfMissing() {
    if (!m_client || !m_dao) co_return;
    // Started without being awaited: the service may be gone when a request returns.
    const std::weak_ptr<bool> alive = m_alive;
    BackendClient* client = m_client;
    QString failure;
    try {
        const std::optional<Office> office = co_await m_dao->getOffice();
        const std::optional<QString> state = office ? federalStateCodeForPostalCode(office->zip) : std::nullopt;
        if (alive.expired() || !office || !office->id || !state) co_return;
        const Json rows =
            co_await client->from(u"office"_qs).select(u"federal_state"_qs).eq(u"id"_qs, *office->id).rows();
        if (alive.expired() || !rows.is_array() || rows.empty() || !rows[0].is_object()) co_return;
        // A missing key reads as JSON null and, like a blank text, counts as not set.
        const Json current = rows[0].value("federal_state", Json());
        if (current.is_string() && !QString::fromStdString(current.get<std::string>()).trimmed().isEmpty()) co_return;
        co_await client->from(u"office"_qs)
            .update({{"federal_state", state->toStdString()}})
            .eq(u"id"_qs, *office->id)
            .execute();
        debugLog(u"✅ Bundesland der Praxis ergänzt: "_qs + *state);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ Bundesland der Praxis konnte nicht ergänzt werden: "_qs + failure);
}

void LocalOfficeService::startSubscription(bool force) {
    if (!m_supervisor) return;
    std::weak_ptr<bool> alive = m_alive;
    m_supervisor->ensure(
        u"office"_qs,
        [this, alive](RealtimeClient& realtime) {
            debugLog(u"📡 Subscribing to realtime changes for office..."_qs);
            RealtimeChannel* channel = realtime.tableChannel(u"office"_qs);
            // applyChange is started without waiting for it. It takes the change by value, so the
            // coroutine keeps its own copy after this listener's reference has ended.
            m_changes = channel->changes().listen(nullptr, [this, alive](const RealtimeChange& change) {
                if (alive.lock()) (void)applyChange(change);
            });
            return channel;
        },
        force);
}

QCoro::Task<void> LocalOfficeService::stopSubscription() {
    // The listener is cut first, so that no further change is applied while the channels are
    // closing.
    m_changes.cancel();
    if (m_supervisor) co_await m_supervisor->stopAll();
}

// Makes at most one database call and touches only locals after it, so it may finish after the
// service is gone. Types other than the three named are ignored.
QCoro::Task<void> LocalOfficeService::applyChange(RealtimeChange change) {
    if (!m_dao) co_return;
    QString failure;
    try {
        if (change.type == u"DELETE") {
            co_await m_dao->clearOffice();
        } else if (change.type == u"INSERT" || change.type == u"UPDATE") {
            // A change without row data is skipped, so the stored practice is not replaced by one
            // built from an empty record.
            if (change.record.is_object() && !change.record.empty())
                co_await m_dao->replaceOffice(Office::fromJson(change.record));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"❌ Failed to process subscription payload for office: "_qs + failure);
}

}  // namespace halvex
