// The client against a backend that answers with hostile or broken data: a local HTTP and websocket
// peer (the stand-in never answers like this) sends deeply nested, huge and malformed replies and
// frames. Nothing may end the program; broken replies are errors of the call, broken frames are dropped.
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/secure_storage/secure_storage.h"
#include "test_support/test_util.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Half a million arrays nested in each other, one million bytes in all. The brackets balance, so
// the text is well-formed JSON and the depth alone is the trouble: a parser that recurses once per
// level could exhaust the stack.
const QByteArray kDeep = QByteArray(500000, '[') + QByteArray(500000, ']');

// Answers every HTTP request with the same status and body.
class CannedServer {
public:
    // No port is passed to listen(), so the system picks a free one and url() has to ask the
    // server for it.
    CannedServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The answer goes out with the chunk that holds the blank line ending the
                    // request headers. A request body that arrives later, without such a line,
                    // triggers no second answer.
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    s->write("HTTP/1.1 " + QByteArray::number(status) +
                             " X\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return u"http://127.0.0.1:"_qs + QString::number(m_server.serverPort()); }
    // Both fields are read when a request is answered, so a test can change them between two calls
    // on the same server.
    int status = 200;
    QByteArray body;

private:
    QTcpServer m_server;
};

TEST(HostileBackendTest, BrokenRepliesAreErrorsOfTheCall) {
    CannedServer server;
    InMemorySecureStorage storage;
    BackendClient client(BackendConfig{server.url(), u"pk_test"_qs}, storage);
    // In order: bare depth, depth inside an object, an array that breaks off, bytes that are not
    // valid UTF-8, and depth in the field where an error text would stand.
    const QByteArray replies[] = {kDeep, "{\"a\":" + kDeep + "}", "[{\"id\":1},", "\xff\xfe",
                                  "{\"message\":" + kDeep + "}"};
    for (const QByteArray& reply : replies) {
        // Each body is sent as a success and as a failure, so both the reading of rows and the
        // reading of error details meet it: 5 replies, 2 statuses and 2 calls make 20 expected
        // exceptions.
        for (const int status : {200, 400}) {
            server.status = status;
            server.body = reply;
            const std::vector<std::function<void()>> calls = {
                [&] { await(client.from(u"room"_qs).select().rows()); },
                [&] { await(client.rpc(u"f"_qs)); },
            };
            for (const auto& callIt : calls) {
                try {
                    callIt();
                    ADD_FAILURE() << "a broken reply was read: " << reply.left(20).toStdString();
                } catch (const BackendException& e) {
                    // The exception carries the HTTP status even when that was 200 and only the
                    // body was unusable.
                    EXPECT_EQ(e.status, status);
                }
            }
        }
    }
}

TEST(HostileBackendTest, BrokenFramesAreDroppedAndTheChannelGoesOn) {
    QWebSocketServer server(u"hostile"_qs, QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QWebSocket* peer = nullptr;
    QStringList pushed;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::textMessageReceived, [&](const QString& t) { pushed << t; });
    });
    InMemorySecureStorage storage;
    BackendClient client(BackendConfig{u"http://127.0.0.1:"_qs + QString::number(server.serverPort()), u"pk_test"_qs},
                         storage);
    RealtimeClient rt(client);
    rt.setSerializer(RealtimeSerializer::v2);
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    std::vector<RealtimeChange> changes;
    auto sub = ch->changes().listen(nullptr, [&](const RealtimeChange& c) { changes.push_back(c); });
    ch->subscribe();
    // The first pushed frame also proves that peer is set, because its message handler is
    // connected after the assignment.
    ASSERT_TRUE(spinUntil([&] { return !pushed.isEmpty(); }));
    const Json join = Json::parse(pushed.first().toStdString());
    ASSERT_TRUE(join.is_array());
    // The reference is chosen by the client, so the accepting reply has to echo the one found at
    // index 0 of the join frame.
    const QString joinRef = QString::fromStdString(join[0].get<std::string>());
    peer->sendTextMessage(uR"([")"_qs + joinRef + uR"(",")"_qs + joinRef +
                          uR"(","realtime:public:room","phx_reply",{"status":"ok","response":{}}])"_qs);
    ASSERT_TRUE(spinUntil([&] { return ch->isJoined(); }));

    const QString deep = QString::fromLatin1(kDeep);
    const QString topic = u"\"realtime:public:room\""_qs;
    // The third frame is valid JSON with wrong types and still arrives as a change. The
    // object-shaped phx_close must not close the channel, and the error reply with no reference
    // must not undo the join.
    for (const QString& frame : {
             uR"([null,null,)"_qs + topic + uR"(,"postgres_changes",)"_qs + deep + u"]"_qs,
             u"[null,"_qs + deep + u","_qs + topic + uR"(,"phx_reply",{}])"_qs,
             uR"([null,null,)"_qs + topic + uR"(,"postgres_changes",{"data":{"table":5,"record":[1],"type":{}}}])"_qs,
             uR"([null,null,)"_qs + topic + uR"(,"phx_reply",{"status":"error","response":7}])"_qs,
             uR"({"topic":"realtime:public:room","event":"phx_close"})"_qs,
             u"[1,2,3"_qs,
         })
        peer->sendTextMessage(frame);
    // This sound frame is sent last. Websocket messages keep their order, so once it shows up the
    // broken ones before it have been handled.
    peer->sendTextMessage(uR"([null,null,)"_qs + topic +
                          uR"(,"postgres_changes",{"data":{"table":"room","type":"INSERT","record":{"id":9}}}])"_qs);
    ASSERT_TRUE(spinUntil([&] { return changes.size() >= 2; }));
    EXPECT_TRUE(ch->isJoined());
    // The table was the number 5, which is no string, so the change from the wrongly typed frame
    // has an empty table. Had a deep frame produced a change too, the sound record would not be at
    // index 1.
    EXPECT_TRUE(changes[0].table.isEmpty());
    EXPECT_EQ(changes[1].record, Json({{"id", 9}}));
}

}  // namespace
}  // namespace halvex
