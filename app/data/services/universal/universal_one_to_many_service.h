#pragma once

#include "data/services/universal/base_universal_service.h"

namespace halvex {

// The sync service of the child tables with a parent column (working hours, shifts, absences,
// meetings, invoice items, block items, appointment fee items).
class UniversalOneToManyService : public BaseUniversalService {
    Q_OBJECT
public:
    using BaseUniversalService::BaseUniversalService;
    using BaseUniversalService::registerEntity;

    template <typename T>
    void registerEntity(OneToManyConfig<T> config) {
        registerOneToMany<T>(std::move(config));
    }

    template <typename T>
    OneToManyConfig<T>& getOneToManyConfig() const {
        return oneToManyConfigOf<T>();
    }

    // The live children of a parent.
    template <typename T>
    Stream<std::vector<T>> observeForParent(qint64 parentId) {
        return getOneToManyConfig<T>().childDao->observeByParentId(parentId);
    }
    template <typename T>
    QCoro::Task<std::vector<T>> getAllForParent(qint64 parentId) {
        return getOneToManyConfig<T>().childDao->getAllByParentId(parentId);
    }
};

}  // namespace halvex
