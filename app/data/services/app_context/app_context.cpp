#include "data/services/app_context/app_context.h"

#include "data/database/app_database.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/office/current_office.h"

#include <stdexcept>

namespace halvex {

namespace {

// A coroutine of its own, not the provider's lambda: its frame keeps the pointers when the service
// holding the provider is destroyed while a read runs.
QCoro::Task<qint64> readLocalOfficeId(db::AppDatabase* database, BackendClient* client) {
    const auto office = co_await currentLocalOffice(database->officeDao(), &database->userProfileDao(),
                                                    client->auth().currentSession());
    if (!office || !office->id) throw std::runtime_error("no practice stored locally");
    co_return *office->id;
}

}  // namespace

OfficeIdProvider localOfficeId(db::AppDatabase& database, BackendClient& client) {
    return [&database, &client] { return readLocalOfficeId(&database, &client); };
}

FunctionInvoker functionInvokerFor(BackendClient& client) {
    return [&client](QString name, Json body) -> QCoro::Task<Json> {
        co_return co_await invokeFunction(client, std::move(name), std::move(body));
    };
}

}  // namespace halvex
