/*
 * Asks the host to read an image and turns its loosely typed answer into checked lines.
 * `recognize` sends the image, sorts the answer by kind and passes a success value to
 * `OcrResult::fromAnswer`, which builds its lines through `OcrLine::fromMap`. Callers must tell
 * three outcomes apart: no value means no recognition here, an empty result means no usable line,
 * and an exception means a failure.
 */
#include "data/services/text_recognition/text_recognition_service.h"

#include "core/host_messenger.h"

namespace halvex {

namespace {

// Text is parsed with a decimal point whatever the locale, so "0.5" gives 0.5 and "0,5" gives 0. A
// bool also takes the default branch: it becomes "true", fails to parse and ends as 0, not 1.
double numberOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default: {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? d : 0;
    }
    }
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace

OcrLine OcrLine::fromMap(const QVariantMap& entry) {
    const QVariant confidence = entry.value(u"confidence"_qs);
    return {.text = entry.value(u"text"_qs).toString(),
            .left = numberOf(entry.value(u"left"_qs)),
            .top = numberOf(entry.value(u"top"_qs)),
            .width = numberOf(entry.value(u"width"_qs)),
            .height = numberOf(entry.value(u"height"_qs)),
            .confidence = isNull(confidence) ? std::nullopt : std::optional(numberOf(confidence))};
}

QString OcrLine::describe() const {
    return u"OcrLine(%1 Zeichen, left: %2, top: %3, width: %4, height: %5, confidence: %6)"_qs.arg(text.size())
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(confidence ? QString::number(*confidence) : u"null"_qs);
}

OcrResult OcrResult::fromAnswer(const QVariant& answer) {
    OcrResult out;
    const QVariant lines = answer.toMap().value(u"lines"_qs);
    // Covers an answer that is no map too: `toMap` is then empty, the lookup yields an invalid
    // variant and the result stays empty.
    if (lines.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& entry : lines.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        OcrLine line = OcrLine::fromMap(entry.toMap());
        // Trimming serves the blank test alone; a kept line retains its outer spaces.
        if (!line.text.trimmed().isEmpty()) out.lines.push_back(std::move(line));
    }
    return out;
}

QCoro::Task<std::optional<OcrResult>> TextRecognitionServiceImpl::recognize(QByteArray image) {
    if (!m_messenger) co_return std::nullopt;
    const QVariantMap arguments{{u"image"_qs, image}, {u"languages"_qs, QVariantList{u"de-DE"_qs, u"en-US"_qs}}};
    const MethodAnswer answer = co_await m_messenger->invokeMethod(kTextRecognitionChannel, u"recognize"_qs, arguments);
    switch (answer.kind) {
    case MethodAnswer::Kind::NotImplemented:
        co_return std::nullopt;
    case MethodAnswer::Kind::Error: {
        // No recognition installed is the same to callers as a host without recognition.
        if (answer.code == u"ocr_unavailable"_qs) co_return std::nullopt;
        // A message of spaces alone must count as missing, or the user would see an empty
        // sentence.
        const QString message = answer.message.trimmed();
        throw TextRecognitionException(answer.code, message.isEmpty() ? u"Texterkennung fehlgeschlagen."_qs : message);
    }
    case MethodAnswer::Kind::Success:
        break;
    }
    co_return OcrResult::fromAnswer(answer.value);
}

}  // namespace halvex
