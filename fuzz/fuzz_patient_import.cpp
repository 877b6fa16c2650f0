// Reading a patient list from outside: bytes that start like a ZIP archive are read as a workbook, all
// others as CSV text. A file gives a whole table or a reason, never both, and tables keep their shape.
#include "data/services/patient_import/patient_import_service.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace halvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = bytes.startsWith("PK") ? QStringLiteral("liste.xlsx") : QStringLiteral("liste.csv");
    const PatientImportParseResult result = PatientImportService::parseBytes(bytes, name);
    if (result.table.has_value() == result.failure.has_value()) std::abort();
    if (const auto& t = result.table) {
        if (t->headers.isEmpty() || t->headers.size() > PatientImportService::kMaxColumns || t->rows.empty()) std::abort();
        for (const QStringList& row : t->rows) {
            if (row.size() != t->headers.size()) std::abort();
        }
        (void)PatientImportService::heuristicMapping(t->headers);
    }
    return 0;
}
