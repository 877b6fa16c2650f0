#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// The picture address (`image_url`) the backend holds for one row of a table with such a column; none
// when the row has none or it cannot be read (logged).
QCoro::Task<std::optional<QString>> storedImageAddress(BackendClient& backend, QString table, qint64 id);

}  // namespace halvex
