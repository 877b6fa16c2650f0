// The therapist's calendar feed as calendar applications fetch it: content lines folded within 75 octets,
// the patients' initials, and HEAD.
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QDateTime>
#include <QProcess>
#include <QStringDecoder>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace halvex {
namespace {

using namespace halvex::test;

const QString kFeedPath = u"/functions/v1/calendar_feed/HalVex-Termine.ics"_qs;

// The content lines of a calendar, unfolded: a line break followed by a space or tab joins its neighbours.
QList<QByteArray> unfolded(QByteArray ics) {
    ics.replace("\r\n ", "").replace("\r\n\t", "");
    QList<QByteArray> lines = ics.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    lines.removeAll(QByteArray());
    return lines;
}

// A TEXT value read back (RFC 5545 3.3.11): "\\n" or "\\N" a line break, a backslash before any other
// character that character.
QString unescapedText(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The SUMMARY of each event by its UID, from the unfolded lines.
std::map<QString, QString> summariesByUid(const QByteArray& ics) {
    std::map<QString, QString> out;
    QString uid;
    for (const QByteArray& line : unfolded(ics)) {
        if (line.startsWith("UID:")) uid = QString::fromUtf8(line.mid(4));
        if (line.startsWith("SUMMARY:")) out[uid] = unescapedText(QString::fromUtf8(line.mid(8)));
    }
    return out;
}

// The SUMMARY of each event by its UID as the RFC 5545 library of the distribution reads the calendar.
std::map<QString, QString> summariesByLibrary(const QByteArray& ics) {
    QProcess parser;
    parser.start(u"/usr/bin/python3"_qs, {u"-c"_qs, uR"(import json, sys, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
json.dump({str(e['UID']): str(e['SUMMARY']) for e in cal.walk('VEVENT')}, sys.stdout))"_qs});
    parser.write(ics);
    parser.closeWriteChannel();
    std::map<QString, QString> out;
    if (!parser.waitForFinished(30000) || parser.exitCode() != 0) {
        ADD_FAILURE() << parser.readAllStandardError().toStdString();
        return out;
    }
    const Json read = Json::parse(parser.readAllStandardOutput().toStdString(), nullptr, false);
    if (!read.is_object()) {
        ADD_FAILURE() << "the library's reading is no JSON object";
        return out;
    }
    for (const auto& [uid, summary] : read.items()) out[QString::fromStdString(uid)] = QString::fromStdString(summary.get<std::string>());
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
        // Format characters before the first letter show nothing: a right-to-left mark, a zero-width space and
        // a byte-order mark, bidi embeddings and isolates, a word joiner and soft hyphen, the Arabic letter mark.
        {u"\u200FAnna"_qs, u"\u200B\uFEFFWeber"_qs, u"A. W."_qs},
        {u"\u202Bömer\u202C"_qs, u"\u2066şahin\u2069"_qs, u"Ö. Ş."_qs},
        {u"\u2060\u00ADLena"_qs, u"\u061C\u200EAli"_qs, u"L. A."_qs},
        {u"\u200D\u200Cemil"_qs, u"\U000E0001Otto"_qs, u"E. O."_qs},
        // A name that shows nothing gives no initial.
        {u"\u200F\u200B"_qs, u"Berg"_qs, u"B."_qs},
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

// A text value holds no control character but the tab (RFC 5545 3.3.11): every other one in a treatment's
// name is left out, a line break of any kind (CR LF, CR, LF) is a line break, and one before a patient's
// name gives no initial. Every reader gets the name back without them.
TEST_F(CalendarFeedTest, ControlCharactersAreLeftOutAndLineBreaksKept) {
    struct Case {
        QString treatment, expected;
    };
    std::vector<Case> cases;
    // Every control character of C0 (but NUL, which a text column cannot hold), DEL and C1, between two words.
    std::vector<char16_t> controls;
    for (char16_t c = 0x01; c < 0x20; ++c) controls.push_back(c);
    controls.push_back(0x7F);
    for (char16_t c = 0x80; c < 0xA0; ++c) controls.push_back(c);
    for (const char16_t c : controls) {
        const QString kept = c == u'\t' ? u"Wärme\tKälte"_qs : c == u'\n' || c == u'\r' ? u"Wärme\nKälte"_qs : u"WärmeKälte"_qs;
        cases.push_back({u"Wärme"_qs + QChar(c) + u"Kälte"_qs, kept});
    }
    cases.push_back({u"Wärme\r\nKälte"_qs, u"Wärme\nKälte"_qs});
    cases.push_back({u"Wärme\r\rKälte\n\r"_qs, u"Wärme\n\nKälte\n\n"_qs});
    cases.push_back({u"\aKG\x1B[31m rot"_qs, u"KG[31m rot"_qs});
    std::vector<QString> treatments;
    std::vector<std::pair<QString, QString>> patients;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        treatments.push_back(cases[i].treatment);
        // The patient's names begin with a control character too.
        const char16_t c = controls[i % controls.size()];
        patients.emplace_back(QChar(c) + u"anna"_qs, QChar(c) + u"\u200FBerg"_qs);
    }
    qint64 therapist = 0;
    const QString token = feedTherapist(&therapist);
    const QStringList uids = addAppointments(therapist, treatments, patients);

    const HttpResponse feed = fetch(token);
    ASSERT_EQ(feed.status, 200) << feed.body.toStdString();
    for (const char c : feed.body)
        if (const auto u = static_cast<unsigned char>(c); (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F)
            ADD_FAILURE() << "control character " << int(u) << " in the calendar";
    for (qsizetype i = 0; i + 1 < feed.body.size(); ++i)
        if (static_cast<unsigned char>(feed.body[i]) == 0xC2 && (static_cast<unsigned char>(feed.body[i + 1]) & 0xE0) == 0x80)
            ADD_FAILURE() << "C1 control character " << int(static_cast<unsigned char>(feed.body[i + 1])) << " in the calendar";
    std::map<QString, QString> expected;
    for (int i = 0; i < uids.size(); ++i) expected[uids[i]] = u"Termin A. B. – "_qs + cases[std::size_t(i)].expected;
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
