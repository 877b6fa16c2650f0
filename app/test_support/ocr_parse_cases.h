#pragma once

#include "data/services/prescription_scan/prescription_ocr_parser.h"
#include "test_support/ocr_lines.h"

#include <gtest/gtest.h>

namespace halvex::test {

// The reference moment of the parser tests: Monday 15 June 2026, 10:00 local time.
inline QDateTime ocrTestNow() { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); }

inline PrescriptionOcrParseResult parseOcrLines(std::vector<OcrLine> lines) {
    return PrescriptionOcrParser([] { return ocrTestNow(); }).parse(ocrPage(std::move(lines)));
}

// One page and what the parser writes under one key (null: the key is not written).
struct OcrFieldCase {
    const char* name;
    std::vector<OcrLine> lines;
    const char* key;
    Json expected;
};

inline void expectOcrFields(const std::vector<OcrFieldCase>& cases) {
    for (const OcrFieldCase& c : cases) {
        const Json fields = parseOcrLines(c.lines).fields;
        if (c.expected.is_null())
            EXPECT_FALSE(fields.contains(c.key)) << c.name << ": " << fields.value(c.key, Json()).dump();
        else
            EXPECT_EQ(fields.value(c.key, Json()), c.expected) << c.name;
    }
}

}  // namespace halvex::test
