#pragma once

#include "data/services/universal/base_universal_service.h"

namespace halvex {

// The sync service of the link tables between a parent and a treatment (therapist_treatment,
// prescription_treatment, appointment_treatment).
class UniversalAssociationService : public BaseUniversalService {
    Q_OBJECT
public:
    using BaseUniversalService::BaseUniversalService;
    using BaseUniversalService::registerEntity;

    template <typename Link, typename Parent, typename Child>
    void registerEntity(AssociationConfig<Link, Parent, Child> config) {
        registerAssociation<Link, Parent, Child>(std::move(config));
    }

    template <typename Link, typename Parent, typename Child>
    AssociationConfig<Link, Parent, Child>& getAssociationConfig() const {
        return associationConfigOf<Link, Parent, Child>();
    }
};

}  // namespace halvex
