#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvex {

class BackendClient;
namespace db {
class AppDatabase;
}

// The id of the signed-in user's practice; throws when none is known.
using OfficeIdProvider = std::function<QCoro::Task<qint64>()>;

// From the local database: the record of currentLocalOffice (the practice the signed-in user's profile
// or session names, else the first practice row); throws std::runtime_error when it is not stored.
OfficeIdProvider localOfficeId(db::AppDatabase& database, BackendClient& client);

// Calls a server function by name with a JSON body; throws BackendException on failure.
using FunctionInvoker = std::function<QCoro::Task<Json>(QString name, Json body)>;
FunctionInvoker functionInvokerFor(BackendClient& client);

}  // namespace halvex
