#pragma once

#include "data/services/universal/base_universal_service.h"

namespace halvex {

// The sync service of the plain tables (patients, appointments, invoices, the practice record …).
class UniversalEntityService : public BaseUniversalService {
    Q_OBJECT
public:
    using BaseUniversalService::BaseUniversalService;

    // The live records of T.
    template <typename T>
    QCoro::Task<std::vector<T>> getAll() {
        return getConfig<T>().dao->getAll();
    }
};

}  // namespace halvex
