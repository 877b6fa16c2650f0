/*
 * Takes a method call by channel and method name to its handler and brings one answer back to the
 * awaiting coroutine. The registry finds the channel, the channel finds the handler, and the
 * handler answers through a MethodResult, either before it returns or later. That answer lands in
 * a box the coroutine waits on. The argument readers in between are strict about kinds, so
 * handlers see either a value of the expected type or nothing.
 */
#include "channel_frame.h"

#include "core/debug_log.h"
#include "card_reader_channel.h"
#include "platform/linux/pcsc_card_terminal.h"
#include "platform/linux/sane_scanner.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "scanner_channel.h"
#include "text_recognition_channel.h"

#include <QRegularExpression>

#include <qcoro/qcorosignal.h>

namespace halvex::host {

// Handlers share the result by shared_ptr, so this runs when the last copy is released, which can
// be long after the handler returned.
MethodResult::~MethodResult() {
    // A handler that lets its result go unanswered must not leave the caller waiting for ever.
    if (!m_answered) answer(MethodAnswer::error(u"no_answer"_qs, u"Der Kanal hat nicht geantwortet."_qs));
}

void MethodResult::answer(MethodAnswer a) {
    if (m_answered) {
        debugLog(u"⚠️ Kanalantwort doppelt gegeben und verworfen."_qs);
        return;
    }
    // Set before delivering, because delivery can resume the caller at once; an answer given
    // during that time is already dropped as a second one. The check below is needed since calling
    // an empty std::function throws.
    m_answered = true;
    if (m_deliver) m_deliver(std::move(a));
}

void MethodResult::success(QVariant value) { answer(MethodAnswer::success(std::move(value))); }

void MethodResult::error(const QString& code, const QString& message) {
    // Accepts "no_reader"; refuses "No_Reader", "_reader" and "no__reader". The throw comes before
    // answer(), so the result still counts as unanswered afterwards.
    static const QRegularExpression lowerCode(u"^[a-z0-9]+(_[a-z0-9]+)*$"_qs);
    if (!lowerCode.match(code).hasMatch()) throw std::logic_error("An error code must be lower case with underscores.");
    answer(MethodAnswer::error(code, asciiUmlauts(message)));
}

void MethodResult::notImplemented() { answer(MethodAnswer::notImplemented()); }

QString asciiUmlauts(const QString& text) {
    QString out;
    // Each replacement adds one character ("Straße" has 6, "Strasse" 7), so up to eight of them
    // fit without growing the buffer again.
    out.reserve(text.size() + 8);
    // Works on single code units: an umlaut written as a base letter plus a combining mark passes
    // through unchanged.
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0x00E4: out += u"ae"_qs; break;
        case 0x00F6: out += u"oe"_qs; break;
        case 0x00FC: out += u"ue"_qs; break;
        case 0x00C4: out += u"Ae"_qs; break;
        case 0x00D6: out += u"Oe"_qs; break;
        case 0x00DC: out += u"Ue"_qs; break;
        case 0x00DF: out += u"ss"_qs; break;
        default: out += c;
        }
    }
    return out;
}

namespace args {

namespace {
// A key that is present with a null value yields an invalid QVariant, not nullopt; the type checks
// of the callers then turn it away.
std::optional<QVariant> value(const QVariant& arguments, const QString& key) {
    if (arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = arguments.toMap();
    auto it = m.constFind(key);
    if (it == m.constEnd()) return std::nullopt;
    return *it;
}
}  // namespace

std::optional<QString> text(const QVariant& arguments, const QString& key) {
    auto v = value(arguments, key);
    // Compares the stored type instead of converting, as toString() would turn the number 7 into
    // "7" and hide a wrong argument.
    if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
    return v->toString();
}

std::optional<QByteArray> bytes(const QVariant& arguments, const QString& key) {
    auto v = value(arguments, key);
    if (!v || v->typeId() != QMetaType::QByteArray) return std::nullopt;
    return v->toByteArray();
}

std::optional<QVariantList> list(const QVariant& arguments, const QString& key) {
    auto v = value(arguments, key);
    if (!v || v->typeId() != QMetaType::QVariantList) return std::nullopt;
    return v->toList();
}

std::optional<QStringList> textList(const QVariant& arguments, const QString& key) {
    auto v = value(arguments, key);
    if (!v) return std::nullopt;
    // A list of texts may arrive as either list type. In the general one a single element of
    // another kind rejects the whole list: "a" and 7 give nullopt, not just "a". An empty list
    // stays an empty list.
    if (v->typeId() == QMetaType::QStringList) return v->toStringList();
    if (v->typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : v->toList()) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out << e.toString();
    }
    return out;
}

std::optional<QVariantMap> map(const QVariant& arguments, const QString& key) {
    auto v = value(arguments, key);
    if (!v || v->typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v->toMap();
}

}  // namespace args

void MethodChannel::dispatch(const MethodCall& call, std::shared_ptr<MethodResult> result) const {
    auto it = m_methods.find(call.method);  // exact: QString compares code unit by code unit
    if (it == m_methods.end()) {
        result->notImplemented();
        return;
    }
    it->second(call, std::move(result));
}

void ChannelRegistry::registerChannel(std::unique_ptr<MethodChannel> channel) {
    const QString name = channel->name();
    // Replacing a name destroys the earlier channel together with its handlers.
    m_channels[name] = std::move(channel);
}

namespace {
// Carries one answer from the handler (now or later) to the awaiting caller.
class AnswerBox : public QObject {
    Q_OBJECT
public:
    std::optional<MethodAnswer> answer;
    void set(MethodAnswer a) {
        // Stored before the signal, because the waiting coroutine may resume inside the emit and
        // reads the answer straight away.
        answer = std::move(a);
        Q_EMIT ready();
    }
Q_SIGNALS:
    void ready();
};
}  // namespace

// The parameters are taken by value so that they live in the coroutine's frame and outlast the
// caller's own objects while it is suspended.
QCoro::Task<MethodAnswer> ChannelRegistry::invokeMethod(QString channel, QString method, QVariant arguments) {
    auto it = m_channels.find(channel);
    if (it == m_channels.end()) co_return MethodAnswer::notImplemented();
    auto box = std::make_shared<AnswerBox>();
    // The handler's side holds the box only weakly: if the waiting coroutine is destroyed, the box
    // goes with it and a late answer is dropped.
    std::weak_ptr<AnswerBox> weak = box;
    auto result = std::make_shared<MethodResult>([weak](MethodAnswer a) {
        if (auto b = weak.lock()) b->set(std::move(a));
    });
    it->second->dispatch(MethodCall{method, arguments}, result);
    // A handler that answers at once has already emitted ready() during dispatch. Waiting for the
    // signal then would never end, so the stored answer is looked at first.
    if (!box->answer) co_await qCoro(box.get(), &AnswerBox::ready);
    co_return std::move(*box->answer);
}

void registerNativeChannels(ChannelRegistry& registry) {
    registry.registerChannel(scannerChannel(std::make_shared<SaneScanner>()));
    registry.registerChannel(cardReaderChannel(std::make_shared<PcscCardTerminal>()));
    registry.registerChannel(textRecognitionChannel(std::make_shared<TesseractTextRecognizer>()));
}

}  // namespace halvex::host

#include "channel_frame.moc"
