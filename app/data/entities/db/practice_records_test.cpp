/*
 * Checks the reading, writing and copying of three small records: invitations, office documents
 * and rooms. Invitations and rooms are read strictly, so a value of the wrong kind throws.
 * Documents are read leniently: numbers may come as text, and missing or unreadable times fall
 * back to the clock, which the test therefore pins. Round trips feed the written row back to the
 * reader and compare whole records, which needs their times to compare equal after going out in
 * UTC and coming back as local.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/office_invitation.h"
#include "data/entities/db/room.h"

#include <gtest/gtest.h>

using namespace halvex;

TEST(OfficeInvitationTest, OpenInvitationRoundTrips) {
    // 01:30 UTC is half an hour after the clocks change in Central Europe, where the local time is
    // then 03:30, so the conversion to local and back crosses a shifted offset.
    const Json row = Json::parse(R"({"id": 5, "office_id": 2, "email": "neu@praxis.de",
                                     "created_at": "2024-03-31T01:30:00Z", "accepted_at": null})");
    const OfficeInvitation i = OfficeInvitation::fromJson(row);
    EXPECT_TRUE(i.isOpen());
    EXPECT_EQ(i.createdAt, Timestamp::utcFromParts({2024, 3, 31}, {1, 30}).toLocal());
    const Json out = i.toJson();
    // Comparing the dumped text pins the order of the columns, the added milliseconds and the
    // explicit null for an invitation not yet accepted.
    EXPECT_EQ(
        out.dump(),
        R"({"id":5,"office_id":2,"email":"neu@praxis.de","created_at":"2024-03-31T01:30:00.000Z","accepted_at":null})");
    EXPECT_EQ(OfficeInvitation::fromJson(out), i);
    // Shorter time forms are accepted too: a bare date, and a time without seconds. Without a zone
    // they are taken as local time.
    const OfficeInvitation accepted = OfficeInvitation::fromJson(
        Json{{"office_id", 2}, {"email", "a"}, {"created_at", "2024-01-01"}, {"accepted_at", "2024-01-02T10:00"}});
    EXPECT_FALSE(accepted.id);
    EXPECT_EQ(accepted.acceptedAt, Timestamp::localFromParts({2024, 1, 2}, {10, 0}));
    // A record without an id still writes the key, as null.
    EXPECT_TRUE(OfficeInvitation{.createdAt = Timestamp::localFromParts({2024, 1, 1})}.toJson()["id"].is_null());
}

TEST(OfficeInvitationTest, StrictReader) {
    const Json ok = {{"id", 1}, {"office_id", 2}, {"email", "a@b.de"}, {"created_at", "2024-01-01T00:00:00Z"}};
    // Copies the valid row and replaces or adds one key, so a failure can be traced to that value
    // alone.
    const auto with = [&](const char* key, Json value) {
        Json row = ok;
        row[key] = std::move(value);
        return row;
    };
    EXPECT_NO_THROW(OfficeInvitation::fromJson(ok));
    EXPECT_THROW(OfficeInvitation::fromJson(with("office_id", "2")), TypeError);
    EXPECT_THROW(OfficeInvitation::fromJson(with("email", nullptr)), TypeError);
    EXPECT_THROW(OfficeInvitation::fromJson(with("created_at", nullptr)), TypeError);
    // A value of the wrong kind gives TypeError, while text that is no date gives FormatError;
    // callers can tell the two apart.
    EXPECT_THROW(OfficeInvitation::fromJson(with("created_at", "heute")), FormatError);
    // An invitation may lack accepted_at, but a value that is present must be readable. Treating
    // it as missing would make an accepted invitation look open.
    EXPECT_THROW(OfficeInvitation::fromJson(with("accepted_at", 5)), TypeError);
    EXPECT_THROW(OfficeInvitation::fromJson(with("accepted_at", "bald")), FormatError);
    // 1.0 is held as a floating-point number, so it is no id although its value is whole.
    EXPECT_THROW(OfficeInvitation::fromJson(with("id", 1.0)), TypeError);
}

TEST(OfficeDocumentTest, LenientReaderDefaults) {
    // Needed for the comparisons with Clock::now() below, which would otherwise see a later time
    // than the reader did.
    const ScopedFixedClock clock(Timestamp::localFromParts({2024, 7, 1}, {8, 0}));
    const OfficeDocument d =
        OfficeDocument::fromJson(Json{{"id", "17"}, {"office_id", "3"}, {"created_at", "gestern"}});
    EXPECT_EQ(d.id, 17);
    EXPECT_EQ(d.officeId, 3);
    EXPECT_EQ(d.type, QString());
    EXPECT_EQ(d.title, QString());
    // Version falls back to "1.0", while type and title fall back to empty text, and file and
    // content stay unset.
    EXPECT_EQ(d.version, u"1.0"_qs);
    EXPECT_FALSE(d.fileUrl);
    EXPECT_FALSE(d.content);
    // Both times come from the clock, for different reasons: created_at is unreadable and
    // updated_at is missing.
    EXPECT_EQ(d.createdAt, Clock::now());
    EXPECT_EQ(d.updatedAt, Clock::now());
    EXPECT_FALSE(d.deleted);

    // Numbers in text columns become their text, 5 turning into "5", and a null id or deleted flag
    // is treated like a missing one.
    const OfficeDocument typed = OfficeDocument::fromJson(Json{{"id", nullptr},
                                                               {"office_id", 3},
                                                               {"type", "datenschutz"},
                                                               {"title", 5},
                                                               {"version", 2},
                                                               {"content", "Text"},
                                                               {"updated_at", "2024-06-30T22:00:00Z"},
                                                               {"deleted", nullptr}});
    EXPECT_FALSE(typed.id);
    EXPECT_EQ(typed.title, u"5"_qs);
    EXPECT_EQ(typed.version, u"2"_qs);
    EXPECT_EQ(typed.content, u"Text"_qs);
    EXPECT_EQ(typed.updatedAt, Timestamp::utcFromParts({2024, 6, 30}, {22, 0}).toLocal());
}

TEST(OfficeDocumentTest, ReaderFailures) {
    // The office is the one value that has no fallback: without it, or when it is null or no
    // number, the document is rejected.
    EXPECT_THROW(OfficeDocument::fromJson(Json::object()), TypeError);
    EXPECT_THROW(OfficeDocument::fromJson(Json{{"office_id", nullptr}}), TypeError);
    EXPECT_THROW(OfficeDocument::fromJson(Json{{"office_id", "drei"}}), TypeError);
    // Leniency covers "3" but not 3.0.
    EXPECT_THROW(OfficeDocument::fromJson(Json{{"office_id", 3.0}}), TypeError);
    // The flag may be missing or null, but 0 is not taken for false.
    EXPECT_THROW(OfficeDocument::fromJson(Json{{"office_id", 3}, {"deleted", 0}}), TypeError);
    // A present id that is no number is rejected rather than stored under a fresh local id.
    EXPECT_THROW(OfficeDocument::fromJson(Json{{"office_id", 3}, {"id", "abc"}}), TypeError);
    EXPECT_THROW(OfficeDocument::fromJson(Json{{"office_id", 3}, {"id", 4.5}}), TypeError);
}

TEST(OfficeDocumentTest, WriterAndCopy) {
    // Both times are set explicitly so that the round trip does not depend on the clock, and
    // deleted is true to show that the flag is carried.
    const OfficeDocument d{.id = 4,
                           .officeId = 3,
                           .type = u"general_1719820800000"_qs,
                           .title = u"Hausordnung"_qs,
                           .fileUrl = u"https://x/h.pdf"_qs,
                           .createdAt = Timestamp::localFromParts({2024, 1, 1}, {9, 0}),
                           .updatedAt = Timestamp::localFromParts({2024, 1, 2}, {9, 0}),
                           .deleted = true};
    const Json j = d.toJson();
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys << QString::fromStdString(it.key());
    // The keys are compared as an ordered list, so moving a column in the writer fails here.
    EXPECT_EQ(keys, (QStringList{u"id"_qs, u"office_id"_qs, u"type"_qs, u"title"_qs, u"file_url"_qs, u"content"_qs,
                                 u"version"_qs, u"created_at"_qs, u"updated_at"_qs, u"deleted"_qs}));
    EXPECT_TRUE(j["content"].is_null());
    EXPECT_EQ(OfficeDocument::fromJson(j), d);

    const Timestamp later = Timestamp::localFromParts({2024, 2, 1}, {9, 0});
    // Only the fields named here change. The file address, type, creation time and deleted flag
    // must come from the original.
    const OfficeDocument c =
        d.copyWith({.title = u"Neu"_qs, .content = u"Inhalt"_qs, .version = u"1.1"_qs, .updatedAt = later});
    EXPECT_EQ(c.title, u"Neu"_qs);
    EXPECT_EQ(c.content, u"Inhalt"_qs);
    EXPECT_EQ(c.version, u"1.1"_qs);
    EXPECT_EQ(c.updatedAt, later);
    EXPECT_EQ(c.createdAt, d.createdAt);
    EXPECT_EQ(c.fileUrl, d.fileUrl);
    EXPECT_EQ(c.type, d.type);
    EXPECT_TRUE(c.deleted);
}

TEST(RoomTest, StrictReaderWriterAndCopy) {
    const Room r = Room::fromJson(Json{{"id", 2}, {"name", "Raum 1"}, {"office_id", 3}});
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(r.toJson().dump(), R"({"id":2,"name":"Raum 1","office_id":3,"deleted":false})");
    EXPECT_EQ(Room::fromJson(r.toJson()), r);
    // A null id means a room that has none yet, and a null flag reads as not deleted.
    EXPECT_FALSE(Room::fromJson(Json{{"id", nullptr}, {"name", "x"}, {"office_id", 3}, {"deleted", nullptr}}).id);
    // Name and office are required, and nothing is converted: "3", "2" and "false" are refused as
    // text.
    EXPECT_THROW(Room::fromJson(Json{{"office_id", 3}}), TypeError);
    EXPECT_THROW(Room::fromJson(Json{{"name", 1}, {"office_id", 3}}), TypeError);
    EXPECT_THROW(Room::fromJson(Json{{"name", "x"}, {"office_id", "3"}}), TypeError);
    EXPECT_THROW(Room::fromJson(Json{{"name", "x"}, {"office_id", 3}, {"deleted", "false"}}), TypeError);
    EXPECT_THROW(Room::fromJson(Json{{"id", "2"}, {"name", "x"}, {"office_id", 3}}), TypeError);
    // The copy takes a new name and nothing else, so a deleted room stays deleted when it is
    // renamed.
    const Room renamed = Room{.id = 2, .name = u"A"_qs, .officeId = 3, .deleted = true}.copyWith(u"B"_qs);
    EXPECT_EQ(renamed, (Room{.id = 2, .name = u"B"_qs, .officeId = 3, .deleted = true}));
    // No name given keeps the current one, as a room cannot be without a name.
    EXPECT_EQ(renamed.copyWith(std::nullopt).name, u"B"_qs);
}
