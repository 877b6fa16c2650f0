#pragma once

// One signed-in admin device of a practice at the stand-in: its encrypted cache, its sync services, the
// appointment service over the device's own calendar store and the admin's lock state (integration tests).
#include "data/database/daos/appointment_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/permissions/permission_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/lock_states.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/sync_stack.h"

namespace halvex::test {

struct SignedInDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{sync.entities, sync.links, details, local.db->appointmentDao(), store};
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    PermissionService permissions{Stream<AppLockState>(lock), std::nullopt};

    SignedInDevice(const QString& email, TimerSource& realtime) : client(signedIn(email)), sync(*client, *local.db, realtime) {
        lock.add(adminSignedIn());
    }
};

}  // namespace halvex::test
