#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

namespace halvex {

class BackendClient;

// Flattens PDF documents (form fields, annotations) through the backend's "flatten_pdf" before they
// are stored with a patient. Never fails: without a usable answer the given bytes come back.
class PdfFlattenService {
public:
    explicit PdfFlattenService(BackendClient& client) : m_client(client) {}
    virtual ~PdfFlattenService() = default;

    virtual QCoro::Task<QByteArray> flatten(QByteArray pdf);

private:
    BackendClient& m_client;
};

}  // namespace halvex
