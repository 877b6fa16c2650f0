#pragma once

#include "data/services/app_context/app_context.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/realtime_supervision.h"

#include <memory>

namespace halvex {

class BackendClient;
struct RealtimeChange;
namespace db {
class OfficeDao;
class UserProfileDao;
}  // namespace db

// The practice id from the local practice row (the signed-in user's practice, else the one stored), and
// with a backend and the practice table the row itself: loaded from the backend and followed over its
// own realtime channel. It stands until the practice settings service takes its place.
class LocalOfficeService : public OfficeService {
public:
    explicit LocalOfficeService(OfficeIdProvider officeId) : m_officeId(std::move(officeId)) {}
    LocalOfficeService(OfficeIdProvider officeId, BackendClient& client, db::OfficeDao& dao,
                       TimerSource& timers = TimerSource::system(), RealtimeReconnectTiming reconnect = {});
    ~LocalOfficeService() override;

    QCoro::Task<qint64> getOfficeId() override { return m_officeId(); }
    // currentLocalOffice over the session of the moment.
    QCoro::Task<std::optional<Office>> getOffice() override;
    // With a signed-in user (read once, at the call) and the profiles set: the practice that the user's
    // profile (switching when it changes) or else the session names (practiceIdOf), none while its row is
    // not cached; the first practice row when neither names one, and without a signed-in user.
    Stream<std::optional<Office>> observeOffice() override;
    void setUserProfiles(db::UserProfileDao* profiles) { m_profiles = profiles; }
    QCoro::Task<std::optional<qint64>> initialLoadFromRemote() override;
    void startSubscription(bool force = false) override;
    QCoro::Task<void> stopSubscription() override;
    QCoro::Task<void> backfillFederalStateIfMissing() override;

    // One change of the practice table's feed: a delete clears the local row, an insert or update
    // replaces it.
    QCoro::Task<void> applyChange(RealtimeChange change);
    RealtimeChannelSupervisor* channelSupervisor() { return m_supervisor.get(); }

private:
    OfficeIdProvider m_officeId;
    BackendClient* m_client = nullptr;
    db::OfficeDao* m_dao = nullptr;
    db::UserProfileDao* m_profiles = nullptr;
    std::unique_ptr<RealtimeChannelSupervisor> m_supervisor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Subscription m_changes;
};

}  // namespace halvex
