#pragma once

#include "data/services/app_context/app_context.h"
#include "data/services/office/office_service.h"

namespace halvex {

// The practice id from the local practice row (the signed-in user's practice, else the one stored). It
// stands until the practice settings service takes its place.
class LocalOfficeService : public OfficeService {
public:
    explicit LocalOfficeService(OfficeIdProvider officeId) : m_officeId(std::move(officeId)) {}
    QCoro::Task<qint64> getOfficeId() override { return m_officeId(); }

private:
    OfficeIdProvider m_officeId;
};

}  // namespace halvex
