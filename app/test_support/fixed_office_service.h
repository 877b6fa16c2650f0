#pragma once

#include "data/services/office/office_service.h"

namespace halvex::test {

// An office service that answers one practice id.
struct FixedOffice : OfficeService {
    qint64 id = 0;
    QCoro::Task<qint64> getOfficeId() override { co_return qint64(id); }
};

}  // namespace halvex::test
