// Which letter is an invoice or birthday letter, and when an address counts as incomplete.
#include "ui/office/screens/communication/letterdetail/briefversand_detail_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Builds a record with the fields isBirthdayLetter() reads, plus the provider. The patient
// defaults to 3, so a test has to pass std::nullopt to get a letter without one.
SentEmail letter(const char* templateId, Json metadata, std::optional<qint64> patient = 3) {
    return SentEmail{.patientId = patient, .templateIdentifier = QString::fromLatin1(templateId), .provider = u"letter"_qs,
                     .metadata = std::move(metadata)};
}

TEST(BriefversandDetail, TheInvoiceOrBirthdayLetterIsChosenFromTheRecord) {
    EXPECT_FALSE(isBirthdayLetter(letter("birthday", {{"invoice_id", 42}})));
    // An invoice id stored as text counts like the number, so "42" wins over the birthday
    // template. The text "abc" in the next case yields no id and leaves a birthday letter.
    EXPECT_FALSE(isBirthdayLetter(letter("birthday", {{"invoice_id", "42"}})));
    EXPECT_TRUE(isBirthdayLetter(letter("birthday", {{"invoice_id", "abc"}})));
    EXPECT_TRUE(isBirthdayLetter(letter("birthday", Json::object())));
    EXPECT_FALSE(isBirthdayLetter(letter("birthday", Json::object(), std::nullopt)));
}

TEST(BriefversandDetail, StreetPostcodeAndCityMakeTheAddressTheHouseNumberDoesNot) {
    // No house number is set here, and the address still counts as complete.
    const Patient full{.street = u"Lindenweg"_qs, .zip = u"89073"_qs, .city = u"Ulm"_qs};
    EXPECT_FALSE(hasMissingAddress(full));
    Patient noCity = full;
    // Two spaces trim to nothing, so they count like a missing city.
    noCity.city = u"  "_qs;
    EXPECT_TRUE(hasMissingAddress(noCity));
    Patient noZip = full;
    noZip.zip.reset();
    EXPECT_TRUE(hasMissingAddress(noZip));
}

}  // namespace
}  // namespace halvex
