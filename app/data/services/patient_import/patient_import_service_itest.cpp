// The AI column mapping against the stand-in's map_patient_import_columns with scripted answers.
#include "core/debug_log.h"
#include "data/services/patient_import/patient_import_service.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using F = PatientImportField;

struct MappingHarness {
    Practice practice = createPractice(u"Praxis Import"_qs);
    TestClient client = signedIn(practice.adminEmail);
    PatientImportService service{*client};
    // A header unique to this run, so that scripts of other runs never match.
    QString marker = u"Spalte "_qs + QUuid::createUuid().toString(QUuid::Id128);

    void script(int status, const Json& body) {
        scriptFunction("map_patient_import_columns", Json{{"headers", Json::array({marker.toStdString()})}}, status, body);
    }
};

TEST(PatientImportServiceITest, AnAnswerMapsByExactThenTrimmedHeaderAndFieldName) {
    MappingHarness h;
    const QStringList headers = {u"Vorname"_qs, u"  Name  "_qs, u"Geb."_qs, u"Telefon"_qs, u"Handy"_qs, u"Farbe"_qs, h.marker};
    h.script(200, {{"mapping",
                    {{"Vorname", "firstName"},
                     {"  Name  ", nullptr},
                     {"Name", "lastName"},
                     {"Geb.", "BirthDate"},
                     {"Telefon", "phoneNumber"},
                     {"Handy", "phoneNumber"},
                     {"Farbe", 7}}}});
    DebugLogCapture log;
    const auto mapping = await(h.service.requestAiMapping(headers));
    ASSERT_TRUE(mapping);
    EXPECT_EQ(*mapping, (PatientImportMapping{{u"Vorname"_qs, F::firstName},
                                              {u"  Name  "_qs, F::lastName},
                                              {u"Geb."_qs, std::nullopt},  // spelt with a capital
                                              {u"Telefon"_qs, F::phoneNumber},
                                              {u"Handy"_qs, F::phoneNumber},  // two headers may share a field
                                              {u"Farbe"_qs, std::nullopt},
                                              {h.marker, std::nullopt}}));
    EXPECT_TRUE(log.lines().filter(u"map_patient_import_columns"_qs).isEmpty()) << log.lines().join(u'\n').toStdString();
    // The request carried the header texts as they stand.
    const QString request = StandIn::instance()
                                .psql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'map_patient_import_columns'"
                                      " AND request::text LIKE '%%1%' ORDER BY id DESC LIMIT 1"_qs.arg(h.marker))
                                .trimmed();
    Json expected = Json::array();
    for (const QString& header : headers) expected.push_back(header.toStdString());
    EXPECT_EQ(Json::parse(request.toStdString()), (Json{{"headers", expected}}));
}

TEST(PatientImportServiceITest, RefusalsAndMalformedAnswersGiveNone) {
    MappingHarness h;
    DebugLogCapture log;
    h.script(500, {{"error", "internal_error"}});
    EXPECT_EQ(await(h.service.requestAiMapping({u"Vorname"_qs, h.marker})), std::nullopt);
    EXPECT_TRUE(log.contains(u"❌ map_patient_import_columns failed: 500"_qs)) << log.lines().join(u'\n').toStdString();

    // Without a script the function is not configured.
    log.clear();
    EXPECT_EQ(await(h.service.requestAiMapping({u"Vorname"_qs, u"unbekannt "_qs + h.marker})), std::nullopt);
    EXPECT_TRUE(log.contains(u"❌ map_patient_import_columns failed: 503"_qs)) << log.lines().join(u'\n').toStdString();

    for (const Json& answer : {Json{{"mapping", Json::array({"firstName"})}}, Json{{"mapping", "firstName"}},
                               Json{{"zuordnung", {{"Vorname", "firstName"}}}}, Json::array({{{"Vorname", "firstName"}}})}) {
        SCOPED_TRACE(answer.dump());
        h.script(200, answer);
        EXPECT_EQ(await(h.service.requestAiMapping({u"Vorname"_qs, h.marker})), std::nullopt);
    }
}

}  // namespace
}  // namespace halvex
