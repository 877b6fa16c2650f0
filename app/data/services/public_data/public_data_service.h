#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/therapist.h"

#include <QHash>
#include <QString>

#include <vector>

namespace halvex {

class BackendClient;

// Public practice and therapist records for the booking pages; no operations yet.
class PublicDataService {
public:
    virtual ~PublicDataService() = default;
};

class PublicDataServiceImpl : public PublicDataService {
public:
    explicit PublicDataServiceImpl(BackendClient& backend) : m_backend(backend) {}

private:
    [[maybe_unused]] BackendClient& m_backend;
    QHash<QString, Office> m_offices;
    QHash<QString, std::vector<Therapist>> m_therapists;
};

}  // namespace halvex
