#pragma once

#include "data/entities/db/base_entity.h"
#include "data/services/text_recognition/text_recognition_service.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace halvex {

// What the parser read from one recognition: the scan data map (keys in the order they were found), how
// much the page looks like a prescription, and the form keywords on it.
struct PrescriptionOcrParseResult {
    Json fields = Json::object();
    int score = 0;
    bool plausible = false;
    QStringList keywords;
};

// Reads the recognised lines of a photographed prescription (statutory, private, accident-insurance and
// dentist forms) by their printed labels and positions. A field it cannot read with confidence is left out.
class PrescriptionOcrParser {
public:
    // now: the local date-time the dates on the page are judged against.
    explicit PrescriptionOcrParser(std::function<QDateTime()> now = {});
    PrescriptionOcrParseResult parse(const OcrResult& recognition) const;

private:
    std::function<QDateTime()> m_now;
};

}  // namespace halvex
