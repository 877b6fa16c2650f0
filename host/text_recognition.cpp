/*
 * Turns image bytes into text lines in reading order, or into an error code and message.
 * recognizeText leads the way: it readies the engine, decodes the image, turns each engine line
 * into fractions of that decoded image and sorts the result. buildResultMap stands apart and
 * shapes the finished lines for the channel's answer. The functions keep no state between calls;
 * what lasts is inside the recognizer passed in.
 */
#include "text_recognition.h"

#include "utils/upright_image.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace halvex::host {

std::optional<QImage> decodeForRecognition(const QByteArray& bytes, int maxEdge) {
    const std::optional<QImage> image = decodeUpright(bytes, maxEdge);
    // An image without area counts as undecodable, as its width and height become divisors in
    // lineFromWords.
    if (!image || image->width() <= 0 || image->height() <= 0) return std::nullopt;
    return image->convertToFormat(QImage::Format_Grayscale8);
}

std::optional<RecognizedLine> lineFromWords(const EngineLine& line, double imageWidth, double imageHeight) {
    if (line.text.isEmpty() || line.words.empty()) return std::nullopt;
    // Infinite starting values let the first word set all four edges. The check above guarantees
    // at least one word, so none of them reaches the result.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxRight = -std::numeric_limits<double>::infinity(), maxBottom = maxRight;
    for (const WordBox& w : line.words) {
        const float right = w.x + w.width;  // in 32-bit, as the engine's boxes are
        const float bottom = w.y + w.height;
        minX = std::min(minX, double(w.x));
        minY = std::min(minY, double(w.y));
        maxRight = std::max(maxRight, double(right));
        maxBottom = std::max(maxBottom, double(bottom));
    }
    return RecognizedLine{line.text, minX / imageWidth, minY / imageHeight, (maxRight - minX) / imageWidth,
                          (maxBottom - minY) / imageHeight};
}

std::vector<RecognizedLine> sortLinesInReadingOrder(std::vector<RecognizedLine> lines) {
    // Sorting by top comes first because the loop below compares a line with the latest row alone
    // and cannot return to an earlier one.
    std::stable_sort(lines.begin(), lines.end(), [](const RecognizedLine& a, const RecognizedLine& b) { return a.top < b.top; });
    std::vector<std::vector<RecognizedLine>> rows;
    double rowTop = 0, rowHeight = 0;
    for (RecognizedLine& line : lines) {
        // With heights 0.0625 and 0.125 the limit is 0.03125: a distance of 0.015625 joins, one of
        // exactly 0.03125 opens a new row. Top and height stay those of the row's first line, so a
        // slanting series of lines cannot drag the row downwards.
        const bool joins = !rows.empty() && 0.5 * std::min(rowHeight, line.height) > std::abs(line.top - rowTop);
        if (!joins) {
            rows.emplace_back();
            rowTop = line.top;
            rowHeight = line.height;
        }
        rows.back().push_back(std::move(line));
    }
    std::vector<RecognizedLine> out;
    out.reserve(lines.size());
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const RecognizedLine& a, const RecognizedLine& b) { return a.left < b.left; });
        std::move(row.begin(), row.end(), std::back_inserter(out));
    }
    return out;
}

QVariantMap buildResultMap(const std::vector<RecognizedLine>& lines) {
    QVariantList list;
    list.reserve(qsizetype(lines.size()));
    // The confidence key is present with a null value, not left out.
    for (const RecognizedLine& l : lines)
        list.append(QVariantMap{{u"text"_qs, l.text},
                                {u"left"_qs, l.left},
                                {u"top"_qs, l.top},
                                {u"width"_qs, l.width},
                                {u"height"_qs, l.height},
                                {u"confidence"_qs, QVariant::fromValue(nullptr)}});
    return {{u"lines"_qs, list}};
}

RecognitionOutcome recognizeText(TextRecognizer& recognizer, const QByteArray& image, const QStringList& languages) {
    try {
        // Asked before decoding, so a missing engine is reported even when the image is unreadable
        // too.
        if (!recognizer.useLanguages(languages))
            return {u"ocr_unavailable"_qs, u"Auf diesem System ist keine deutsche Texterkennung installiert."_qs, {}};
        const std::optional<QImage> bitmap = decodeForRecognition(image);
        if (!bitmap) return {u"invalid_image"_qs, u"Das Bild konnte nicht gelesen werden."_qs, {}};
        std::vector<RecognizedLine> lines;
        for (const EngineLine& line : recognizer.recognize(*bitmap))
            if (auto l = lineFromWords(line, bitmap->width(), bitmap->height())) lines.push_back(std::move(*l));
        return {{}, {}, sortLinesInReadingOrder(std::move(lines))};
    } catch (const std::exception& e) {
        // Also reached by a standard exception from readying the engine, decoding or sorting, not
        // just from recognize.
        return {u"ocr_failed"_qs, u"Text konnte nicht erkannt werden: "_qs + QString::fromUtf8(e.what()), {}};
    }
}

}  // namespace halvex::host
