#include "data/entities/db/email_template.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Json j(const char* text) { return Json::parse(text); }

TEST(EmailTemplateReader, IdentifierFromTitleWhenMissing) {
    const struct {
        const char* row;
        const char* identifier;
        const char* title;
    } cases[] = {
        {R"({"office_id":1,"body":"b","title":"Mahnung"})", "invoice_dunning", "Mahnung"},
        {R"({"office_id":1,"body":"b","title":"Mahnung","identifier":""})", "", "Mahnung"},
        {R"({"office_id":1,"body":"b"})", "template", ""},
        {R"({"office_id":1,"body":"b","title":"Übung: Rücken & Schulter","identifier":null})",
         "uebung_ruecken_schulter", "Übung: Rücken & Schulter"},
        {R"({"office_id":1,"body":"b","title":2024,"identifier":77})", "77", "2024"},
        {R"({"office_id":1,"body":"b","title":"Mahnung","identifier":"eigene"})", "eigene", "Mahnung"},
    };
    for (const auto& c : cases) {
        const EmailTemplate t = EmailTemplate::fromJson(j(c.row));
        EXPECT_EQ(t.identifier, QString::fromUtf8(c.identifier)) << c.row;
        EXPECT_EQ(t.title, QString::fromUtf8(c.title)) << c.row;
    }
}

TEST(EmailTemplateReader, StrictKeys) {
    const auto t = EmailTemplate::fromJson(j(R"({"id":4,"office_id":1,"body":"Hallo {{patient_vorname}}"})"));
    EXPECT_EQ(t.id, 4);
    EXPECT_EQ(t.body, u"Hallo {{patient_vorname}}"_qs);
    EXPECT_FALSE(t.deleted);
    const char* bad[] = {
        R"({"office_id":1,"body":null})",
        R"({"office_id":1})",
        R"({"office_id":1,"body":5})",
        R"({"body":"b"})",
        R"({"office_id":"1","body":"b"})",
        R"({"id":4.0,"office_id":1,"body":"b"})",
        R"({"office_id":1,"body":"b","deleted":1})",
        R"({"office_id":1,"body":"b","deleted":"true"})",
    };
    for (const char* b : bad) EXPECT_THROW(EmailTemplate::fromJson(j(b)), TypeError) << b;
}

TEST(EmailTemplate, WriterAndCopyWith) {
    const EmailTemplate t{
        .officeId = 2, .identifier = u"birthday"_qs, .title = u"Geburtstagsgruß"_qs, .body = u"Alles Gute"_qs};
    const Json w = t.toJson();
    EXPECT_EQ(
        w.dump(),
        R"({"id":null,"office_id":2,"identifier":"birthday","title":"Geburtstagsgruß","body":"Alles Gute","deleted":false})");

    EmailTemplate stored = t;
    stored.id = 9;
    const EmailTemplate c = stored.copyWith(u"Zum Geburtstag"_qs, u"Neu"_qs);
    EXPECT_EQ(c.identifier, u"birthday"_qs);
    EXPECT_EQ(c.title, u"Zum Geburtstag"_qs);
    EXPECT_EQ(c.body, u"Neu"_qs);
    EXPECT_EQ(c.id, 9);
    EXPECT_EQ(c.officeId, 2);
    EXPECT_FALSE(c.deleted);
}

}  // namespace
}  // namespace halvex
