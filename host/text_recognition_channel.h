#pragma once

#include "channel_frame.h"
#include "text_recognition.h"

#include <memory>
#include <optional>

namespace halvex::host {

inline const QString kTextRecognitionChannel = QStringLiteral("de.halvex.praxis/ocr");

struct RecognizeArguments {
    QByteArray image;
    QStringList languages;
};

// The argument map of "recognize": "image" a non-empty byte list (else none), "languages" the texts of its
// list in order (["de-DE"] when there are none).
std::optional<RecognizeArguments> readRecognizeArguments(const QVariant& arguments);

// The channel "de.halvex.praxis/ocr" with its one method "recognize": each call is recognised on a worker
// thread of the channel's own and answered on the thread that created the channel (the GUI thread).
std::unique_ptr<MethodChannel> textRecognitionChannel(std::shared_ptr<TextRecognizer> recognizer);

}  // namespace halvex::host
