#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace halvex::host {

// One recognised line: its text and its box as fractions of the recognised (upright) image, 0 at the left
// or top edge.
struct RecognizedLine {
    QString text;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// What one recognition hands back: an empty code is success.
struct RecognitionOutcome {
    QString code;
    QString message;
    std::vector<RecognizedLine> lines;
};

// A word's box as the engine gives it, in pixels of the recognised image.
struct WordBox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// A line as the engine gives it: its text and its words' boxes.
struct EngineLine {
    QString text;
    std::vector<WordBox> words;
};

// The operating system's text recognition. Each worker thread uses it for itself: an implementation keeps
// what it needs per thread and shares nothing between threads.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // Readies recognition on the calling thread for the languages (BCP-47 tags in order of preference),
    // falling back to the system's language; false when no recognition is installed for any of them.
    virtual bool useLanguages(const QStringList& tags) = 0;
    // The lines of an upright image in the engine's order; throws std::runtime_error with the engine's
    // message when recognition fails.
    virtual std::vector<EngineLine> recognize(const QImage& image) = 0;
};

// The longest edge the engine is given: larger pages are scaled down to it (never up). An A4 page at
// 350 dpi fits; more resolution only costs time.
constexpr int kMaxRecognitionEdge = 4096;

// The image decoded from its bytes (the format found from the bytes), turned upright by its orientation
// tag, scaled down so that its longer edge is at most maxEdge, as 8-bit grey; none when it does not decode.
std::optional<QImage> decodeForRecognition(const QByteArray& bytes, int maxEdge = kMaxRecognitionEdge);

// The line's box from its words' boxes (each right and bottom edge summed in 32-bit floating point) as
// fractions of an image of imageWidth × imageHeight; none for a line without text or without words.
std::optional<RecognizedLine> lineFromWords(const EngineLine& line, double imageWidth, double imageHeight);

// Rows by top (a line joins the row when half the smaller of the row's opening height and its own is
// strictly greater than the distance of its top from the row's opening top), each row left to right.
// Both sorts are stable.
std::vector<RecognizedLine> sortLinesInReadingOrder(std::vector<RecognizedLine> lines);

// {"lines": [{"text", "left", "top", "width", "height", "confidence": null}, …]}.
QVariantMap buildResultMap(const std::vector<RecognizedLine>& lines);

// The whole recognition of one call, on the calling (worker) thread: the engine for the languages, the
// decoded image, its lines in reading order, or the error code and message of the channel.
RecognitionOutcome recognizeText(TextRecognizer& recognizer, const QByteArray& image, const QStringList& languages);

}  // namespace halvex::host
