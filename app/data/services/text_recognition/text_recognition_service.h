#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace halvex {

class HostMessenger;

inline const QString kTextRecognitionChannel = QStringLiteral("de.halvex.praxis/ocr");

// One recognised line with its box as fractions of the image's width (left, width) and height (top, height).
struct OcrLine {
    QString text;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    std::optional<double> confidence;

    // One entry of the host's answer: missing or unreadable numbers are 0, a missing text is empty, a
    // missing or null confidence stays absent.
    static OcrLine fromMap(const QVariantMap& entry);
    // For debug output: the box and the text's length, never the text.
    QString describe() const;
};

// The lines of one recognition in the host's reading order; none of them is blank.
struct OcrResult {
    std::vector<OcrLine> lines;
    bool isNotEmpty() const { return !lines.empty(); }

    // The host's success answer: entries that are no map are skipped, blank lines dropped.
    static OcrResult fromAnswer(const QVariant& answer);
};

// The host refused or failed a recognition: a German sentence for the user, and the host's code.
class TextRecognitionException : public std::runtime_error {
public:
    TextRecognitionException(QString code, QString message)
        : std::runtime_error(message.toStdString()), code(std::move(code)), message(std::move(message)) {}
    QString code;
    QString message;
};

// The host's text recognition of one image.
class TextRecognitionService {
public:
    virtual ~TextRecognitionService() = default;
    // The lines of an encoded image (JPEG, PNG …), or none when this installation has no text
    // recognition (no channel, or no recognition installed for German). Throws TextRecognitionException
    // when the host reports another error.
    virtual QCoro::Task<std::optional<OcrResult>> recognize(QByteArray image) = 0;
};

// Over the host's channel "de.halvex.praxis/ocr", in German and then English.
class TextRecognitionServiceImpl : public TextRecognitionService {
public:
    explicit TextRecognitionServiceImpl(HostMessenger* messenger) : m_messenger(messenger) {}
    QCoro::Task<std::optional<OcrResult>> recognize(QByteArray image) override;

private:
    HostMessenger* m_messenger;
};

}  // namespace halvex
