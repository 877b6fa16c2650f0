#pragma once

#include "data/services/backend/backend_client.h"

#include <QString>

#include <optional>

namespace halvex {

// Asks the backend for a questionnaire link (server function "create_form_token" with `body`); none
// without a client, on a failed call, or when the answer is not {"ok": true, "url": "…"}.
QCoro::Task<std::optional<QString>> requestFormLink(BackendClient* backend, Json body);

}  // namespace halvex
