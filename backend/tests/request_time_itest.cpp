// The time one request may hold a worker of the gateway: the caller role's statement time-out covers the
// whole call, reading its body included, not each statement on its own.
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

HttpResponse sendAs(BackendClient& c, QByteArray method, QString path, QByteArray query, QByteArray body, HeaderList headers) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.query = std::move(query);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return await(c.send(r));
}

// Statements that each stay within the time-out of a caller with the key alone (3 s), but not together.
TEST(RequestTimeITest, TheStatementTimeOutCoversEveryStatementOfARequestTogether) {
    StandIn::instance().psql(
        u"CREATE VIEW public.stand_in_slow_view AS SELECT 1 AS id FROM pg_sleep(2); GRANT SELECT ON public.stand_in_slow_view TO anon"_qs);
    auto anon = anonClient();
    const HttpResponse counted = sendAs(*anon, "GET", u"/rest/v1/stand_in_slow_view"_qs, "select=id", {}, {{"Prefer", "count=exact"}});
    const HttpResponse plain = sendAs(*anon, "GET", u"/rest/v1/stand_in_slow_view"_qs, "select=id", {}, {});
    StandIn::instance().psql(u"DROP VIEW public.stand_in_slow_view"_qs);
    EXPECT_EQ(counted.status, 500) << counted.body.toStdString();
    EXPECT_EQ(Json::parse(counted.body.toStdString(), nullptr, false).value("code", ""), "57014");
    // One such statement alone is answered.
    EXPECT_EQ(plain.status, 200) << plain.body.toStdString();
}

// A body of a hundred thousand keys is read in a moment, and never longer than the time-out allows.
TEST(RequestTimeITest, AnArgumentOfManyKeysIsAnsweredWithinTheTimeOut) {
    QByteArray body = R"({"p_zip": "10115")";
    for (int i = 0; i < 100000; ++i) body += ",\"k" + QByteArray::number(i) + "\": 1";
    body += "}";
    auto anon = anonClient();
    QElapsedTimer t;
    t.start();
    const HttpResponse r = sendAs(*anon, "POST", u"/rest/v1/rpc/geocode_zip"_qs, {}, body, {{"Content-Type", "application/json"}});
    const qint64 ms = t.elapsed();
    EXPECT_EQ(r.status, 404) << r.body.left(300).toStdString();
    EXPECT_EQ(Json::parse(r.body.toStdString(), nullptr, false).value("code", ""), "PGRST202");
    EXPECT_LT(ms, 5000) << "the anonymous caller's time-out is 3 s";
}

}  // namespace
}  // namespace halvex
