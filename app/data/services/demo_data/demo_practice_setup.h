#pragma once

#include "data/services/demo_data/demo_data_seeder.h"

#include <qcoro/qcorotask.h>

namespace halvex {

class BackendClient;
namespace db {
class AppDatabase;
}

// Fills the signed-in user's practice with the demo practice, working on `database` as its local cache:
// loads every synchronised table from the backend first (so that what the practice has is seen and
// reused), then runs the seeder. True when every write of the run stood; false when some failed (logged),
// which a later run completes. Fails when a load or an unguarded seeding step fails.
QCoro::Task<bool> seedDemoPractice(BackendClient& client, db::AppDatabase& database, DemoDataSeeder::Hooks hooks = {});

}  // namespace halvex
