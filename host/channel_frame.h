#pragma once

#include "app_main.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace halvex::host {

struct MethodCall {
    QString method;
    QVariant arguments;
};

// The pending answer of one call: exactly one of success, error or not implemented, given once. A later
// answer is a programming error and is ignored.
class MethodResult {
public:
    explicit MethodResult(std::function<void(MethodAnswer)> deliver) : m_deliver(std::move(deliver)) {}
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(QVariant value = {});
    // `code`: lower case with underscores; `message`: German, its umlauts and ß are written in ASCII here.
    void error(const QString& code, const QString& message);
    void notImplemented();
    bool answered() const { return m_answered; }

private:
    void answer(MethodAnswer a);
    std::function<void(MethodAnswer)> m_deliver;
    bool m_answered = false;
};

// "ä" → "ae", "ö" → "oe", "ü" → "ue" (and capitals), "ß" → "ss".
QString asciiUmlauts(const QString& text);

// Reading a call's argument value: it must be a map with text keys; a missing map, key or a value of
// another kind counts as absent.
namespace args {
std::optional<QString> text(const QVariant& arguments, const QString& key);
std::optional<QByteArray> bytes(const QVariant& arguments, const QString& key);
std::optional<QVariantList> list(const QVariant& arguments, const QString& key);
std::optional<QStringList> textList(const QVariant& arguments, const QString& key);
std::optional<QVariantMap> map(const QVariant& arguments, const QString& key);
}  // namespace args

// One method channel: its name and a handler per method, matched by exact name (case and every byte
// count). A method without a handler is answered as not implemented.
class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall&, std::shared_ptr<MethodResult>)>;
    explicit MethodChannel(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setMethod(const QString& method, Handler handler) { m_methods[method] = std::move(handler); }
    void dispatch(const MethodCall& call, std::shared_ptr<MethodResult> result) const;

private:
    QString m_name;
    std::map<QString, Handler> m_methods;
};

// The host's channels, one slot per name for the life of the process; registering a name again replaces
// the earlier channel. The application calls them through the HostMessenger interface.
class ChannelRegistry : public HostMessenger {
public:
    void registerChannel(std::unique_ptr<MethodChannel> channel);
    bool hasChannel(const QString& name) const { return m_channels.count(name) != 0; }
    QCoro::Task<MethodAnswer> invokeMethod(QString channel, QString method, QVariant arguments) override;

private:
    std::map<QString, std::unique_ptr<MethodChannel>> m_channels;
};

// The host's native channels, created in this order once the window has its engine: the scanner
// ("de.halvex.praxis/scanner"), the card reader ("de.halvex.praxis/card_reader") and text recognition
// ("de.halvex.praxis/ocr").
void registerNativeChannels(ChannelRegistry& registry);

}  // namespace halvex::host
