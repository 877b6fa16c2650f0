/*
 * Turns a captured PNG into a verdict: the image is laid on white, sent as base64 in a JSON body
 * to the backend, and the reply is reduced to one of the enum values. Each stage has its own
 * fallback: a failed flattening sends the original bytes, and a failed request, another status or
 * an unusable reply ends as `unknown`.
 */
#include "data/services/signature/signature_verification_service.h"

#include "core/debug_log.h"
#include "core/safe_json.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <stdexcept>

namespace halvex {

SignatureVerdict signatureVerdictFromText(const QString& text) {
    if (text == u"signature") return SignatureVerdict::signature;
    if (text == u"scribble") return SignatureVerdict::scribble;
    if (text == u"empty") return SignatureVerdict::empty;
    return SignatureVerdict::unknown;
}

namespace {

// Reports its two failures differently: bytes that cannot be decoded throw, while a failed
// encoding returns an empty array. `flattenOnWhite` turns both into the original input.
QByteArray flattened(const QByteArray& png) {
    QBuffer in;
    in.setData(png);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    const QImage image = reader.read();
    if (image.isNull()) throw std::runtime_error(reader.errorString().toStdString());
    // This format has no alpha channel, and a new QImage starts with undefined pixels, so the fill
    // is needed before anything is drawn over it.
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the canvas is saved.
        QPainter painter(&canvas);
        painter.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "PNG")) return {};
    return out;
}

}  // namespace

QCoro::Task<QByteArray> SignatureVerificationService::flattenOnWhite(QByteArray png) {
    try {
        QByteArray out = flattened(png);
        if (out.isEmpty()) out = png;
        co_return out;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Unterschrift konnte nicht auf weiß gelegt werden: "_qs + QString::fromUtf8(e.what()));
    }
    co_return png;
}

QCoro::Task<SignatureVerdict> SignatureVerificationService::verify(QByteArray png) {
    const QByteArray white = co_await flattenOnWhite(std::move(png));
    HttpRequest request;
    request.method = "POST";
    request.path = u"/functions/v1/verify_signature"_qs;
    request.body = QByteArray::fromStdString(Json{{"image_base64", white.toBase64().toStdString()}}.dump());
    HttpResponse response;
    std::exception_ptr error;
    try {
        response = co_await m_client.send(std::move(request));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"⚠️ Unterschrift-Prüfung fehlgeschlagen: "_qs + failureMessage(error));
        co_return SignatureVerdict::unknown;
    }
    // Only 200 counts as an answer; even a 204 is logged as a failure.
    if (response.status != 200) {
        debugLog(u"⚠️ Unterschrift-Prüfung fehlgeschlagen: HTTP %1"_qs.arg(response.status));
        co_return SignatureVerdict::unknown;
    }
    Json answer;
    try {
        // A reply rejected here gives `unknown` without a log line, unlike the two failures above.
        answer = parseJsonLimited<Json>(response.body.toStdString(), kMaxJsonReplyBytes);
    } catch (const std::exception&) {
        co_return SignatureVerdict::unknown;
    }
    if (!answer.is_object()) co_return SignatureVerdict::unknown;
    const auto it = answer.find("verdict");
    // The type is checked first because reading a number such as 1 as a string would throw, and
    // this line is outside the try block.
    if (it == answer.end() || !it->is_string()) co_return SignatureVerdict::unknown;
    co_return signatureVerdictFromText(QString::fromStdString(it->get<std::string>()));
}

}  // namespace halvex
