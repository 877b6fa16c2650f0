#pragma once

#include "data/entities/db/base_entity.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// The AI scan of an identity document or a business card. Holds no state.
class PatientScannerHelper {
public:
    explicit PatientScannerHelper(BackendClient* client) : m_client(client) {}
    // The recognised fields ("first_name", "birth_date", …) from the backend's "gemini_scan" with the
    // type "patient_id"; none when the image does not decode, the call fails or the answer has no data.
    QCoro::Task<std::optional<Json>> scanPatientId(QByteArray image);

private:
    BackendClient* m_client;
};

}  // namespace halvex
