/*
 * Drives the channel frame from the outside through a registry holding one test channel. A
 * blocking helper turns the awaited answer into a plain return value, so the tests read as simple
 * calls. They cover name matching, argument kinds, the forms of an answer, late answers and the
 * rules for error codes and messages.
 */
#include "channel_frame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

// Blocks until the answer is there. An answer given at once fills `out` before runner() returns,
// and its quit() then comes before the loop has started and has no effect; entering the loop after
// that would hang. Only a later answer, such as that of "later", needs the loop, which also lets
// its timer fire.
MethodAnswer call(ChannelRegistry& r, const QString& channel, const QString& method, const QVariant& args = {}) {
    std::optional<MethodAnswer> out;
    QEventLoop loop;
    // Named: the closure must outlive the coroutine that reads its captures.
    auto runner = [&]() -> QCoro::Task<void> {
        out = co_await r.invokeMethod(channel, method, args);
        loop.quit();
    };
    auto t = runner();
    if (!out) loop.exec();
    return *out;
}

// A channel like the device channels: typed arguments, each answer form, one answer given later.
ChannelRegistry testRegistry() {
    ChannelRegistry r;
    auto ch = std::make_unique<MethodChannel>(u"de.halvex.praxis/test"_qs);
    ch->setMethod(u"connect"_qs, [](const MethodCall& c, std::shared_ptr<MethodResult> result) {
        const auto reader = args::text(c.arguments, u"reader"_qs);
        if (!reader) return result->error(u"no_reader"_qs, u"Kein Kartenleser ausgewählt."_qs);
        result->success(QVariantMap{{u"reader"_qs, *reader}});
    });
    ch->setMethod(u"transmit"_qs, [](const MethodCall& c, std::shared_ptr<MethodResult> result) {
        const auto apdu = args::bytes(c.arguments, u"apdu"_qs);
        if (!apdu) return result->error(u"no_apdu"_qs, u"Kein Befehl übergeben."_qs);
        // The length is given because the text ends in a zero byte; without it the array would
        // stop after the first byte.
        result->success(*apdu + QByteArray("\x90\x00", 2));
    });
    ch->setMethod(u"later"_qs, [](const MethodCall&, std::shared_ptr<MethodResult> result) {
        // The copy in the closure keeps the result alive after the handler has returned, until the
        // timer fires.
        QTimer::singleShot(10, [result] {
            result->success();
            result->error(u"second"_qs, u"zweite Antwort"_qs);  // ignored
        });
    });
    r.registerChannel(std::move(ch));
    return r;
}

TEST(ChannelFrame, DispatchesByExactNameAndReadsTypedArguments) {
    ChannelRegistry r = testRegistry();
    struct Case {
        QString method;
        QVariant args;
        MethodAnswer::Kind kind;
        QString code;
    };
    const QVariantMap reader{{u"reader"_qs, u"Leser 1"_qs}};
    const std::vector<Case> cases = {
        {u"connect"_qs, reader, MethodAnswer::Kind::Success, {}},
        {u"Connect"_qs, reader, MethodAnswer::Kind::NotImplemented, {}},   // letter case
        {u"connectx"_qs, reader, MethodAnswer::Kind::NotImplemented, {}},  // one letter more
        {u"connect"_qs, QVariantList{u"Leser 1"_qs}, MethodAnswer::Kind::Error, u"no_reader"_qs},  // a list, not a map
        {u"connect"_qs, QVariant(), MethodAnswer::Kind::Error, u"no_reader"_qs},
        {u"connect"_qs, QVariantMap{{u"reader"_qs, 7}}, MethodAnswer::Kind::Error, u"no_reader"_qs},  // wrong kind
        {u"transmit"_qs, QVariantMap{{u"apdu"_qs, u"00a4"_qs}}, MethodAnswer::Kind::Error, u"no_apdu"_qs},
        {u"transmit"_qs, QVariantMap{{u"apdu"_qs, QByteArray("\x00\xa4", 2)}}, MethodAnswer::Kind::Success, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        const MethodAnswer a = call(r, u"de.halvex.praxis/test"_qs, c.method, c.args);
        EXPECT_EQ(a.kind, c.kind);
        // The cases that are not errors list no code and so expect an empty one.
        EXPECT_EQ(a.code, c.code);
        if (a.kind == MethodAnswer::Kind::Error) EXPECT_FALSE(a.value.isValid());  // no details
    }
    // The one byte sent comes back with the two bytes the handler appends, three in all.
    EXPECT_EQ(call(r, u"de.halvex.praxis/test"_qs, u"transmit"_qs, QVariantMap{{u"apdu"_qs, QByteArray("\x01", 1)}}).value.toByteArray(),
              QByteArray("\x01\x90\x00", 3));
    // The handler's message contains an umlaut; it arrives in ASCII because error() rewrites it on
    // the way.
    EXPECT_EQ(call(r, u"de.halvex.praxis/test"_qs, u"connect"_qs).message, u"Kein Kartenleser ausgewaehlt."_qs);
    // No such channel is registered here, so the registry answers by itself, in the same form as
    // for an unknown method.
    EXPECT_EQ(call(r, u"de.halvex.praxis/ocr"_qs, u"recognize"_qs).kind, MethodAnswer::Kind::NotImplemented);
}

TEST(ChannelFrame, OneAnswerPerCallEvenWhenGivenLater) {
    ChannelRegistry r = testRegistry();
    const MethodAnswer a = call(r, u"de.halvex.praxis/test"_qs, u"later"_qs);
    EXPECT_EQ(a.kind, MethodAnswer::Kind::Success);
    // success() without a value passes a default QVariant, which is invalid; this is how a null
    // answer looks to the caller.
    EXPECT_FALSE(a.value.isValid());

    // A result needs no channel or registry. The refused code leaves it unanswered, so its
    // destructor still hands an answer to this closure, which discards it.
    MethodResult result([](MethodAnswer) {});
    EXPECT_THROW(result.error(u"No_Reader"_qs, u"x"_qs), std::logic_error);
    EXPECT_EQ(asciiUmlauts(u"Lesegerät öffnen für Überweisung, Straße"_qs), u"Lesegeraet oeffnen fuer Ueberweisung, Strasse"_qs);
}

}  // namespace
}  // namespace halvex::host
