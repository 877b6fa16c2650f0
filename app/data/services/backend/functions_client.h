#pragma once

#include "data/services/backend/backend_client.h"

namespace halvex {

// Calls the server function `name` (POST /functions/v1/<name>) with a JSON body and the session's
// token. A success answers its JSON body (null when empty). Any other status throws a
// BackendException of kind Function with the status, the body's "error" as code, its "detail" as
// details and the whole body (for members such as "limit"); no answer throws a network failure.
QCoro::Task<Json> invokeFunction(BackendClient& client, QString name, Json body = Json::object(), RequestOptions options = {});

}  // namespace halvex
