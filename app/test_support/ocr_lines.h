#pragma once

#include "data/services/text_recognition/text_recognition_service.h"

#include <vector>

namespace halvex::test {

// One recognised line with its box (fractions of the page); a default width and a typical line height.
inline OcrLine ocrLine(const QString& text, double left, double top, double width = 0.3, double height = 0.02) {
    return OcrLine{.text = text, .left = left, .top = top, .width = width, .height = height};
}

// Lines one below the other in one column, each as wide as its text: by default a line height and a half
// apart (each line directly below the one before, as values stand under their labels).
inline std::vector<OcrLine> ocrColumn(const QStringList& texts, double step = 0.03, double left = 0.05, double top = 0.05) {
    std::vector<OcrLine> out;
    for (const QString& t : texts) {
        out.push_back(ocrLine(t, left, top, 0.012 * double(t.size()), 0.02));
        top += step;
    }
    return out;
}

inline OcrResult ocrPage(std::vector<OcrLine> lines) { return OcrResult{.lines = std::move(lines)}; }

}  // namespace halvex::test
