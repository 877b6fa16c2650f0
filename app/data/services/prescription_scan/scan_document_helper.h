#pragma once

#include "data/entities/db/base_entity.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// What the AI document scan made of an image: its kind and its fields (a scan data map for a
// prescription), the member "type" included.
struct ScanDocumentResult {
    QString type;  // "prescription", "id_or_document", another kind as the AI names it, or "unknown"
    Json data;

    bool isPrescription() const { return type == u"prescription"; }
    bool isIdOrDocument() const { return type == u"id_or_document"; }
};

// The backend's AI scan of any document ("gemini_scan" of type "document"). Holds no state.
class ScanDocumentHelper {
public:
    explicit ScanDocumentHelper(BackendClient* client) : m_client(client) {}
    // The document's kind and fields; none when the call fails or the answer has no data object. Throws
    // ImageDecodeError when the bytes hold no image.
    QCoro::Task<std::optional<ScanDocumentResult>> scan(QByteArray image);

private:
    BackendClient* m_client;
};

}  // namespace halvex
