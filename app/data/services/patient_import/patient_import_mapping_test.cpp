/*
 * Checks how column headers become patient fields, first by the local aliases and then through a
 * backend call. The local part runs from the normalised header over the alias table to a mapping
 * in which a field appears at most once. For the backend part, the service is built with a
 * coroutine in place of the real call, so a test can fail it, answer it or count it. A row that
 * does not read like headers must not reach that call, and a call that fails must end in no
 * mapping and a line in the log.
 */
#include "data/services/patient_import/patient_import_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using F = PatientImportField;

TEST(PatientImportMappingTest, HeadersAreNormalisedUmlautsFirst) {
    struct Case {
        QString header;
        QString normalised;
    };
    // Digits survive, so "PLZ 2" becomes "plz2" and is a different word from "plz". Brackets, dots
    // and slashes vanish without leaving a gap.
    const std::vector<Case> cases = {
        {u"E-Mail"_qs, u"email"_qs},
        {u"Straße"_qs, u"strasse"_qs},
        {u"Straße / Hausnr."_qs, u"strassehausnr"_qs},
        {u"GEBÜHR"_qs, u"gebuehr"_qs},
        {u"Tel.-Nr. (mobil)"_qs, u"telnrmobil"_qs},
        {u"Kostenträger"_qs, u"kostentraeger"_qs},
        {u"Geb.-Datum [TT.MM.JJJJ]"_qs, u"gebdatumttmmjjjj"_qs},
        {u"PLZ 2"_qs, u"plz2"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(PatientImportService::normalizeHeader(c.header), c.normalised) << c.header.toStdString();
}

TEST(PatientImportMappingTest, EachFieldGoesToTheFirstHeaderThatNamesIt) {
    const QStringList headers = {u"Vorname"_qs, u"Nachname"_qs, u"Telefon"_qs, u"Handy"_qs, u"E-Mail"_qs, u"Straße"_qs,
                                 u"Nr."_qs, u"PLZ"_qs, u"Wohnort"_qs, u"Krankenkasse"_qs, u"Vers.-Nr."_qs, u"Kassenart"_qs,
                                 u"Geb.-Datum"_qs, u"Geb.-Datum (TT.MM.JJJJ)"_qs, u"Anrede"_qs, u"Geschlecht"_qs,
                                 u"Hausarzt"_qs, u"Bemerkungen"_qs, u"Lieblingsfarbe"_qs, u""_qs};
    // An alias must match the whole normalised header: "Kassenart" is the insurance type although
    // it begins like "Kasse", and "Vers.-Nr." is found as "versnr".
    const PatientImportMapping expected = {
        {u"Vorname"_qs, F::firstName},
        {u"Nachname"_qs, F::lastName},
        {u"Telefon"_qs, F::phoneNumber},
        {u"Handy"_qs, std::nullopt},  // field taken
        {u"E-Mail"_qs, F::email},
        {u"Straße"_qs, F::street},
        {u"Nr."_qs, F::houseNumber},
        {u"PLZ"_qs, F::zip},
        {u"Wohnort"_qs, F::city},
        {u"Krankenkasse"_qs, F::insuranceCompany},
        {u"Vers.-Nr."_qs, F::insuranceNumber},
        {u"Kassenart"_qs, F::insuranceType},
        {u"Geb.-Datum"_qs, F::birthDate},
        {u"Geb.-Datum (TT.MM.JJJJ)"_qs, std::nullopt},  // a longer word
        {u"Anrede"_qs, F::title},
        {u"Geschlecht"_qs, F::gender},
        {u"Hausarzt"_qs, F::doctor},
        {u"Bemerkungen"_qs, F::notes},
        {u"Lieblingsfarbe"_qs, std::nullopt},
        {u""_qs, std::nullopt},
    };
    // Comparing whole maps also proves that the unmatched headers are present, with none as their
    // field.
    EXPECT_EQ(PatientImportService::heuristicMapping(headers), expected);
    // English headers and the combined ones.
    EXPECT_EQ(PatientImportService::heuristicMapping({u"Patient"_qs, u"Date of Birth"_qs, u"Address"_qs, u"Mobile"_qs, u"Zip Code"_qs}),
              (PatientImportMapping{{u"Patient"_qs, F::fullName},
                                    {u"Date of Birth"_qs, F::birthDate},
                                    {u"Address"_qs, F::streetAndNumber},
                                    {u"Mobile"_qs, F::phoneNumber},
                                    {u"Zip Code"_qs, F::zip}}));
}

// The first "Name" takes fullName. The copy finds the field taken and writes none over the same
// key, so neither column is mapped.
TEST(PatientImportMappingTest, TheSecondCopyOfAHeaderEndsWithNone) {
    EXPECT_EQ(PatientImportService::heuristicMapping({u"Name"_qs, u"Ort"_qs, u"Name"_qs}),
              (PatientImportMapping{{u"Name"_qs, std::nullopt}, {u"Ort"_qs, F::city}}));
}

TEST(PatientImportMappingTest, FieldNamesAreTheMemberNames) {
    EXPECT_EQ(patientImportFieldName(F::streetAndNumber), u"streetAndNumber"_qs);
    EXPECT_EQ(patientImportFieldFromName(u"firstName"), F::firstName);
    EXPECT_EQ(patientImportFieldFromName(u"notes"), F::notes);
    EXPECT_EQ(patientImportFieldFromName(u"FirstName"), std::nullopt);
    EXPECT_EQ(patientImportFieldFromName(u"first_name"), std::nullopt);
    // Runs every value from 0 to notes through both directions. A field missing from the name
    // table would give an empty name, which reads back as none and fails here. A field declared
    // behind notes would not be reached.
    for (int i = 0; i <= int(F::notes); ++i) EXPECT_EQ(patientImportFieldFromName(patientImportFieldName(F(i))), F(i));
}

// Two failures, a refused connection and an unreadable answer, must look the same to the caller:
// none instead of an exception, with the reason in the log.
TEST(PatientImportMappingTest, CallsThatFailBeforeAnAnswerGiveNoneAndAnErrorLine) {
    DebugLogCapture log;
    // The co_return behind the throw is not reached, but it makes the lambda a coroutine. Without
    // it the exception would leave the call itself instead of coming out of the awaited task.
    PatientImportService offline([](QString, Json) -> QCoro::Task<Json> {
        throw BackendException::network(u"Verbindung abgelehnt"_qs);
        co_return Json();
    });
    EXPECT_EQ(test::await(offline.requestAiMapping({u"Vorname"_qs})), std::nullopt);
    // None alone would not show that the backend was called; the logged message can only come from
    // the thrown exception.
    EXPECT_TRUE(log.contains(u"❌ map_patient_import_columns error: Verbindung abgelehnt"_qs)) << log.lines().join(u'\n').toStdString();
    // An answer the client cannot read.
    PatientImportService garbled([](QString, Json) -> QCoro::Task<Json> {
        throw BackendException(BackendException::Kind::Function, 200, std::nullopt, u"invalid JSON answer"_qs);
        co_return Json();
    });
    // Leaves the second check with nothing but the lines of the second call.
    log.clear();
    EXPECT_EQ(test::await(garbled.requestAiMapping({u"Vorname"_qs})), std::nullopt);
    EXPECT_TRUE(log.contains(u"❌ map_patient_import_columns error: invalid JSON answer"_qs)) << log.lines().join(u'\n').toStdString();
}

// Checks the test for headers and the request together: what looksLikeHeaders refuses must not
// cause a call.
TEST(PatientImportMappingTest, OnlyARowThatReadsLikeHeadersIsSentToTheBackend) {
    struct Case {
        QStringList row;
        bool sent;
    };
    // A digit alone does not rule a row out, as "PLZ 2" and "Telefon 1" are sent, and neither does
    // an empty cell among headers. A cell that reads as data, such as "80331", holds back the
    // whole row.
    const std::vector<Case> cases = {
        {{u"Vorname"_qs, u"Nachname"_qs, u"Geb.-Datum [TT.MM.JJJJ]"_qs, u"PLZ 2"_qs, u"Telefon 1"_qs}, true},
        {{u"Patientenname (voll)"_qs, u""_qs, u"Wohnort"_qs}, true},
        {{u"Anna"_qs, u"Müller"_qs, u"05.03.1961"_qs}, false},         // a date
        {{u"Anna"_qs, u"Müller"_qs, u"5.3.61"_qs}, false},
        {{u"Anna Müller"_qs, u"anna@example.de"_qs}, false},          // an address
        {{u"Müller"_qs, u"0171 2345678"_qs}, false},                  // a phone number
        {{u"Hauptstraße 12"_qs, u"80331"_qs}, false},                 // a postcode
        {{u""_qs, u"  "_qs}, false},                                  // nothing to send
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.join(u" | "_qs).toStdString());
        EXPECT_EQ(PatientImportService::looksLikeHeaders(c.row), c.sent);
        // Declared inside the loop, so the count starts at 0 for each row.
        int calls = 0;
        PatientImportService service([&calls](QString, Json) -> QCoro::Task<Json> {
            ++calls;
            // An empty mapping is still a readable answer, so the result has a value although no
            // column was assigned.
            co_return Json{{"mapping", Json::object()}};
        });
        const auto answer = test::await(service.requestAiMapping(c.row));
        EXPECT_EQ(calls, c.sent ? 1 : 0);
        // A row that is held back gives none, the same result as a failed call.
        EXPECT_EQ(answer.has_value(), c.sent);
    }
}

}  // namespace
}  // namespace halvex
