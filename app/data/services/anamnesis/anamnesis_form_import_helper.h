#pragma once

#include "data/entities/db/anamnesis_form.h"

#include <QByteArray>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;

// What the form analysis made of a paper anamnesis form: the questions as fields, in the answer's
// order, and the questions it left out.
struct AnamnesisFormImportResult {
    std::vector<AnamnesisFormField> fields;
    QStringList skipped;
};

// Turns a photo or a PDF of a paper anamnesis form into form fields through the backend's form
// analysis ("analyze_anamnesis_form"). Every failure is logged and answers none.
class AnamnesisFormImportHelper {
public:
    // The id of the new field at the position (the number of fields accepted so far, from 0).
    using IdMaker = std::function<QString(int position)>;

    explicit AnamnesisFormImportHelper(BackendClient* client) : m_client(client) {}

    // Any common image format; sent as JPEG of quality 90 with the longer side at most 1600 pixels.
    QCoro::Task<std::optional<AnamnesisFormImportResult>> analyzeImage(QByteArray image, IdMaker ids,
                                                                       bool skipComplaintQuestions);
    // Sent unchanged.
    QCoro::Task<std::optional<AnamnesisFormImportResult>> analyzePdf(QByteArray pdf, IdMaker ids,
                                                                     bool skipComplaintQuestions);

    // The fields and skipped questions of a decoded answer; none when it is no object with a list of
    // fields, or when a choice's options or the skipped questions are present but no list.
    static std::optional<AnamnesisFormImportResult> parseResponse(const Json& answer, const IdMaker& ids);

private:
    QCoro::Task<std::optional<AnamnesisFormImportResult>> invoke(QByteArray base64, QString mimeType, IdMaker ids,
                                                                 bool skipComplaintQuestions);

    BackendClient* m_client;
};

}  // namespace halvex
