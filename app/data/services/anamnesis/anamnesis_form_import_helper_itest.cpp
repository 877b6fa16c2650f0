#include "data/services/anamnesis/anamnesis_form_import_helper.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/png_images.h"
#include "test_support/test_util.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The members are static because gtest builds a new fixture object for each test, while the
// practice and the client have to last for the whole suite.
class AnamnesisImportITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Bogenimport"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    // The ->> operator yields text, so a JSON true is read back as "true". The highest id is the
    // newest call, so this must be read after the awaited helper call and before the next one.
    static QString lastRequest(const char* member) {
        return StandIn::instance()
            .psql(u"SELECT request->>'%1' FROM stand_in.function_call_log WHERE name = 'analyze_anamnesis_form' "
                  u"AND office_id = %2 ORDER BY id DESC LIMIT 1"_qs.arg(QString::fromLatin1(member)).arg(practice->officeId))
            .trimmed();
    }
    static int calls() {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'analyze_anamnesis_form' "
                  u"AND office_id = %1"_qs.arg(practice->officeId))
            .toInt();
    }
    // Decodes the file the backend received, so the checks cover the bytes on the wire and not
    // merely a size computed by the helper.
    static QSize sentImageSize() {
        QBuffer buffer;
        buffer.setData(QByteArray::fromBase64(lastRequest("file_base64").toLatin1()));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        return reader.read().size();
    }
    static QString id(int n) { return u"f1_"_qs + QString::number(n); }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(AnamnesisImportITest, APhotoIsSentShrunkAsJpegAndTheAnswerBecomesFields) {
    AnamnesisFormImportHelper helper(admin->client.get());
    // Three entries of which two survive: the blank label drops its entry. The blank option, the
    // empty skipped text and the surrounding spaces must vanish as well.
    const Json answer = {
        {"fields", Json::array({
                       Json{{"label", " Rauchen Sie? "}, {"type", "yesno"}, {"required", true}, {"group", "Lebensweise"}},
                       Json{{"label", "  "}, {"type", "text"}},
                       Json{{"label", "Sportarten"}, {"type", "multiselect"}, {"options", {"Laufen", " ", "Schwimmen "}}},
                   })},
        {"skipped", {"Name, Vorname", ""}}};
    struct Case {
        QSize photo;
        QSize sent;
    };
    // 4000x3000 shrinks by 1600/4000 = 0.4 to 1600x1200, and 1600x1200 lies on the limit and
    // stays. 1601x10 is one pixel over: its height becomes 9.99 and must round to 10, not drop to
    // 9.
    for (const Case& c : std::vector<Case>{{{4000, 3000}, {1600, 1200}}, {{1600, 1200}, {1600, 1200}}, {{1601, 10}, {1600, 10}}}) {
        scriptFunction("analyze_anamnesis_form", Json{{"mime_type", "image/jpeg"}}, 200, answer);
        const auto result = await(helper.analyzeImage(solidPng(c.photo, Qt::white), id, true));
        ASSERT_TRUE(result) << c.photo.width();
        EXPECT_EQ(sentImageSize(), c.sent) << c.photo.width();
        EXPECT_EQ(lastRequest("skip_complaint_questions"), u"true"_qs);
        ASSERT_EQ(result->fields.size(), 2u);
        EXPECT_EQ(result->fields[0], (AnamnesisFormField{.id = u"f1_0"_qs, .label = u"Rauchen Sie?"_qs,
                                                         .type = AnamnesisFieldType::yesno, .required = true,
                                                         .group = u"Lebensweise"_qs}));
        // The blank entry used up no position.
        EXPECT_EQ(result->fields[1].id, u"f1_1"_qs);
        EXPECT_EQ(result->fields[1].options, (QStringList{u"Laufen"_qs, u"Schwimmen"_qs}));
        EXPECT_EQ(result->skipped, QStringList{u"Name, Vorname"_qs});
    }
}

TEST_F(AnamnesisImportITest, APdfIsSentUnchangedAndFailuresAnswerNoneWithoutLoggingTheAnswer) {
    AnamnesisFormImportHelper helper(admin->client.get());
    const QByteArray pdf("%PDF-1.4 Anamnesebogen");
    scriptFunction("analyze_anamnesis_form", Json{{"mime_type", "application/pdf"}}, 200, Json{{"fields", Json::array()}});
    const auto empty = await(helper.analyzePdf(pdf, id, false));
    // An empty list of fields is a valid answer: the result exists and is merely empty, unlike the
    // failures below. The absent "skipped" gives an empty list too.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->fields.empty());
    EXPECT_TRUE(empty->skipped.isEmpty());
    EXPECT_EQ(QByteArray::fromBase64(lastRequest("file_base64").toLatin1()), pdf);
    EXPECT_EQ(lastRequest("skip_complaint_questions"), u"false"_qs);

    struct Case {
        const char* name;
        int status;
        Json body;
        // The start of a log line that must appear. Empty means that no line is demanded, as
        // `found` then begins as true.
        QString logged;
    };
    // Each body carries a person's name in another place: the error detail, the wrongly typed list
    // of fields and the wrongly typed options. None of them may reach the log.
    const std::vector<Case> failures = {
        {"a refusal", 500, Json{{"error", "provider_failed"}, {"detail", "Lea Brandt, Rückenschmerzen"}},
         u"analyze_anamnesis_form failed: 500"_qs},
        {"no list of fields", 200, Json{{"fields", "Lea Brandt"}}, QString()},
        {"options that are no list", 200,
         Json{{"fields", Json::array({Json{{"label", "Wo?"}, {"type", "select"}, {"options", "Lea Brandt"}}})}},
         u"Error invoking analyze_anamnesis_form"_qs},
    };
    for (const Case& f : failures) {
        DebugLogCapture log;
        scriptFunction("analyze_anamnesis_form", Json::object(), f.status, f.body);
        EXPECT_FALSE(await(helper.analyzePdf(pdf, id, false))) << f.name;
        // A single line with the name fails the case, while a single line with the expected start
        // is enough.
        bool named = false, found = f.logged.isEmpty();
        for (const QString& line : log.lines()) {
            named = named || line.contains(u"Lea"_qs);
            found = found || line.startsWith(f.logged);
        }
        EXPECT_FALSE(named) << f.name;
        EXPECT_TRUE(found) << f.name;
    }

    // Bytes that are no picture are never sent.
    const int before = calls();
    DebugLogCapture log;
    EXPECT_FALSE(await(helper.analyzeImage(QByteArray("kein Bild"), id, false)));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"Could not decode anamnesis form image"_qs));
    // Compared with the count taken before and not with 0, because the requests above are already
    // logged for this practice.
    EXPECT_EQ(calls(), before);
}

}  // namespace
}  // namespace halvex
