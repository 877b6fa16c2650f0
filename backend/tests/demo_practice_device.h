#pragma once

// A demo practice seeded at the stand-in by one device, and a second device signed in to it with the
// application's full service registry over a fresh cache (nothing loaded yet).
#include "data/database/app_database.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/services/demo_data/demo_practice_setup.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"

namespace halvex::test {

struct DemoPracticeDevice {
    Practice practice;
    TestClient device;
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    DisabledCrashReporter crash;
    // Lazy services hold on to the context: it lives as long as the registry.
    ServiceLocatorContext context{device.storage.get(), device.client.get(), &crash,
                                  DatabaseLocation{dir->path() + u"/databases"_qs, dir->path() + u"/legacy"_qs},
                                  testKey(), u"1.0.0"_qs};
    ServiceRegistry registry;

    explicit DemoPracticeDevice(const QString& practiceName)
        : practice(seeded(createPractice(practiceName))), device(signedIn(practice.adminEmail)) {
        await(initServiceLocator(registry, context));
    }

private:
    static Practice seeded(Practice practice) {
        TestClient seeder = signedIn(practice.adminEmail);
        DatabaseFixture seederCache;
        await(seedDemoPractice(*seeder, *seederCache.db));
        return practice;
    }
};

}  // namespace halvex::test
