// The therapist's calendar feed as calendar applications fetch it: content lines folded within 75 octets,
// the patients' initials, and HEAD.
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace halvex {
namespace {

using namespace halvex::test;

const QString kFeedPath = u"/functions/v1/calendar_feed/HalVex-Termine.ics"_qs;

// The whole answer to a request on a connection of its own, read until the gateway closes it.
QByteArray rawAnswer(const QByteArray& method, const QByteArray& target) {
    const QUrl url(StandIn::instance().url());
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    if (!s.waitForConnected(5000)) return {};
    s.write(method + ' ' + target + " HTTP/1.1\r\nHost: " + url.host().toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && s.state() == QAbstractSocket::ConnectedState) {
        s.waitForReadyRead(200);
        answer += s.readAll();
    }
    return answer + s.readAll();
}

// The content lines of a calendar, unfolded: a line break followed by a space or tab joins its neighbours.
QList<QByteArray> unfolded(QByteArray ics) {
    ics.replace("\r\n ", "").replace("\r\n\t", "");
    QList<QByteArray> lines = ics.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    lines.removeAll(QByteArray());
    return lines;
}

// The SUMMARY of each event by its UID, from the unfolded lines.
std::map<QString, QString> summariesByUid(const QByteArray& ics) {
    std::map<QString, QString> out;
    QString uid;
    for (const QByteArray& line : unfolded(ics)) {
        if (line.startsWith("UID:")) uid = QString::fromUtf8(line.mid(4));
        if (line.startsWith("SUMMARY:")) out[uid] = QString::fromUtf8(line.mid(8));
    }
    return out;
}

// The SUMMARY of each event by its UID as the RFC 5545 library of the distribution reads the calendar.
std::map<QString, QString> summariesByLibrary(const QByteArray& ics) {
    QProcess parser;
    parser.start(u"/usr/bin/python3"_qs, {u"-c"_qs, uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
for e in cal.walk('VEVENT'):
    sys.stdout.buffer.write((str(e['UID']) + '\t' + str(e['SUMMARY']) + '\n').encode('utf-8')))"_qs});
    parser.write(ics);
    parser.closeWriteChannel();
    std::map<QString, QString> out;
    if (!parser.waitForFinished(30000) || parser.exitCode() != 0) {
        ADD_FAILURE() << parser.readAllStandardError().toStdString();
        return out;
    }
    for (const QByteArray& line : parser.readAllStandardOutput().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0) out[QString::fromUtf8(line.left(tab))] = QString::fromUtf8(line.mid(tab + 1));
    }
    return out;
}

class CalendarFeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Kalenderabo"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }

    static Json insertRows(const char* table, Json rows) {
        for (Json& row : rows) row["office_id"] = practice->officeId;
        return await((*admin)->from(QString::fromLatin1(table)).insert(rows).select(u"id"_qs).rows());
    }

    // A therapist of its own with a feed token; returns the token.
    static QString feedTherapist(qint64* therapist) {
        static int n = 0;
        const QString token = QString::fromLatin1(QByteArray::number(QDateTime::currentMSecsSinceEpoch()).toHex() +
                                                  QByteArray::number(++n)).leftJustified(68, 'f');
        *therapist = insertRows("therapist", Json::array({{{"first_name", "Abo"}, {"calendar_feed_token", token.toStdString()}}}))
                         .at(0)["id"].get<qint64>();
        return token;
    }

    // One appointment a day from tomorrow per entry, each with its own treatment named as given and its
    // own patient named as given (without names: one patient without a name, whose initials are none);
    // returns the UIDs in the feed, in order.
    static QStringList addAppointments(qint64 therapist, const std::vector<QString>& treatments,
                                       const std::vector<std::pair<QString, QString>>& patients = {}) {
        Json treatmentRows = Json::array();
        for (const QString& name : treatments) treatmentRows.push_back({{"name", name.toStdString()}, {"duration", 20}});
        const Json treatmentIds = insertRows("treatment", treatmentRows);
        Json patientRows = Json::array();
        for (const auto& [first, last] : patients) patientRows.push_back({{"first_name", first.toStdString()}, {"last_name", last.toStdString()}});
        if (patients.empty()) patientRows.push_back({{"first_name", ""}, {"last_name", ""}});
        const Json patientIds = insertRows("patient", patientRows);
        const QDateTime day = QDateTime::currentDateTimeUtc().addDays(1);
        Json appointmentRows = Json::array();
        for (std::size_t i = 0; i < treatments.size(); ++i) {
            const QDateTime start = day.addDays(qint64(i));
            appointmentRows.push_back({{"therapist_id", therapist},
                                       {"patient_id", patientIds[std::min(i, patientIds.size() - 1)]["id"]},
                                       {"start", start.toString(Qt::ISODate).toStdString()},
                                       {"end", start.addSecs(1200).toString(Qt::ISODate).toStdString()}});
        }
        const Json appointmentIds = insertRows("appointment", appointmentRows);
        Json links = Json::array();
        QStringList uids;
        for (std::size_t i = 0; i < treatments.size(); ++i) {
            links.push_back({{"appointment_id", appointmentIds[i]["id"]}, {"treatment_id", treatmentIds[i]["id"]}});
            uids << u"%1@standin"_qs.arg(appointmentIds[i]["id"].get<qint64>());
        }
        insertRows("appointment_treatment", links);
        return uids;
    }

    static QByteArray feedTarget(const QString& token) {
        return kFeedPath.toUtf8() + "?token=" + QUrl::toPercentEncoding(token);
    }

    static HttpResponse fetch(const QString& token) {
        TestClient anon = anonClient();
        HttpRequest r;
        r.path = kFeedPath;
        r.query = "token=" + QUrl::toPercentEncoding(token);
        r.authorization = HttpRequest::Authorization::None;
        return await(anon->send(r));
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(CalendarFeedTest, LinesStayWithin75OctetsAndUnfoldToTheirText) {
    // "SUMMARY:Termin " takes 15 octets; a 2-, 3- and 4-octet character starts at each octet from 66 to 80
    // of its line, and runs of each cross several folds at every alignment.
    const QString prefix = u"SUMMARY:Termin "_qs;
    std::vector<QString> treatments;
    for (const QString& c : {u"ä"_qs, u"€"_qs, u"😀"_qs}) {
        for (int at = 66; at <= 80; ++at) treatments.push_back(QString(at - prefix.size(), u'x') + c + u"yyyyyyyy"_qs);
        for (int pad = 0; pad < 4; ++pad) treatments.push_back(QString(pad, u'x') + c.repeated(60));
    }
    qint64 therapist = 0;
    const QString token = feedTherapist(&therapist);
    const QStringList uids = addAppointments(therapist, treatments);

    const HttpResponse feed = fetch(token);
    ASSERT_EQ(feed.status, 200) << feed.body.toStdString();
    QList<QByteArray> physicalLines = feed.body.split('\n');
    ASSERT_TRUE(physicalLines.takeLast().isEmpty()) << "the calendar ends without a line break";
    int line = 0;
    for (const QByteArray& physical : physicalLines) {
        ++line;
        ASSERT_TRUE(physical.endsWith('\r')) << "line " << line << " ends without CRLF";
        const QByteArray content = physical.chopped(1);
        EXPECT_LE(content.size(), 75) << "line " << line << ": " << content.toStdString();
        // Each physical line is whole UTF-8 on its own: no fold splits a sequence.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(content);
        EXPECT_FALSE(decoder.hasError()) << "line " << line << " splits a UTF-8 sequence: " << content.toHex(' ').toStdString();
        Q_UNUSED(text);
    }

    std::map<QString, QString> expected;
    for (int i = 0; i < uids.size(); ++i) expected[uids[i]] = u"Termin "_qs + treatments[std::size_t(i)];
    EXPECT_EQ(summariesByUid(feed.body), expected);
    EXPECT_EQ(summariesByLibrary(feed.body), expected);
}

TEST_F(CalendarFeedTest, AnInitialIsTheFirstCharacterAsAReaderSeesIt) {
    struct Case {
        QString first, last, initials;
    };
    const std::vector<Case> cases = {
        {u"😀Emma"_qs, u"Weber"_qs, u"😀. W."_qs},
        {u"👍🏽 Jonas"_qs, u"👩‍⚕️ Weber"_qs, u"👍🏽. 👩‍⚕️."_qs},
        {u"🇩🇪Karl"_qs, u"Otto"_qs, u"🇩🇪. O."_qs},
        // Decomposed: a base letter and its combining mark are one character, written composed.
        {u"Emil"_qs, u"O\u0308zdemir"_qs, u"E. Ö."_qs},
        {u"u\u0308lkü"_qs, u"a\u0301lvarez"_qs, u"Ü. Á."_qs},
        {u"ömer"_qs, u"şahin"_qs, u"Ö. Ş."_qs},
        // A capital that is two letters ("SS") would read as two initials: the capital sharp s stays one.
        {u"ßimon"_qs, u"ẞtrauß"_qs, u"ẞ. ẞ."_qs},
        {u"  anna "_qs, u"müller"_qs, u"A. M."_qs},
    };
    std::vector<QString> treatments;
    std::vector<std::pair<QString, QString>> patients;
    for (const Case& c : cases) treatments.push_back(u"KG"_qs), patients.emplace_back(c.first, c.last);
    qint64 therapist = 0;
    const QString token = feedTherapist(&therapist);
    const QStringList uids = addAppointments(therapist, treatments, patients);

    const HttpResponse feed = fetch(token);
    ASSERT_EQ(feed.status, 200) << feed.body.toStdString();
    std::map<QString, QString> expected;
    for (int i = 0; i < uids.size(); ++i) expected[uids[i]] = u"Termin "_qs + cases[std::size_t(i)].initials + u" – KG"_qs;
    EXPECT_EQ(summariesByUid(feed.body), expected);
    EXPECT_EQ(summariesByLibrary(feed.body), expected);
}

TEST_F(CalendarFeedTest, HeadAnswersWithTheHeadersOfGetAndNoBody) {
    qint64 therapist = 0;
    const QString token = feedTherapist(&therapist);
    addAppointments(therapist, {u"Krankengymnastik"_qs, u"Manuelle Therapie"_qs});

    const QByteArray get = rawAnswer("GET", feedTarget(token));
    const QByteArray head = rawAnswer("HEAD", feedTarget(token));
    const qsizetype getEnd = get.indexOf("\r\n\r\n");
    ASSERT_GT(getEnd, 0) << get.toStdString();
    ASSERT_TRUE(get.startsWith("HTTP/1.1 200 ")) << get.left(getEnd).toStdString();
    const QByteArray getHeaders = get.left(getEnd + 4);
    const QByteArray body = get.mid(getEnd + 4);
    ASSERT_TRUE(body.startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_THAT(getHeaders.toStdString(), ::testing::HasSubstr("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"));
    // Every header as GET's (the calendar's time stamp changes its text, never its length), and nothing after.
    EXPECT_EQ(head.toStdString(), getHeaders.toStdString());
}

}  // namespace
}  // namespace halvex
