#pragma once

#include <qcoro/qcorotask.h>

namespace halvex {

// The practice of the signed-in user, as far as the sync engine needs it.
class OfficeService {
public:
    virtual ~OfficeService() = default;
    // The id of the current practice: the local practice row of the signed-in user's profile, else the
    // first local practice row. Fails when no practice row is stored locally.
    virtual QCoro::Task<qint64> getOfficeId() = 0;
};

}  // namespace halvex
