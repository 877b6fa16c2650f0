#pragma once

#include "data/database/converters.h"
#include "data/entities/db/office.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace halvex {

// The practice's master-data fields, in the order the form mirrors, compares and writes them.
enum class OfficeDetailField {
    name,
    street,
    houseNumber,
    zip,
    city,
    phoneNumber,
    email,
    website,
    googleMapsUrl,
    fax,
    invoiceOwnerName,
    invoiceTaxNumber,
    invoiceVatId,
    invoiceBankName,
    invoiceIban,
    invoiceBic,
    ik,
    brandColor,
};
constexpr int kOfficeDetailFieldCount = 18;
using OfficeDetailTexts = std::array<QString, kOfficeDetailFieldCount>;

// The field's backend column ("house_number", …) and its label in the form ("Hausnummer", …).
const char* officeDetailColumn(OfficeDetailField field);
QString officeDetailLabel(OfficeDetailField field);
// The record's values, an absent one as the empty text.
OfficeDetailTexts officeDetailTexts(const Office& office);
// "Street 1, 12345 City": street and house number, postal code and city, each trimmed; empty parts left out.
QString officeAddressLine(const QString& street, const QString& houseNumber, const QString& zip, const QString& city);
// Whether a field's trimmed text differs from the record's trimmed value (letter case counts).
bool officeDetailsDiffer(const Office& office, const OfficeDetailTexts& texts);

// Mod-97 check of an IBAN (blanks ignored, letters in any case) with the length of its country where known.
bool isValidIban(const QString& text);
// Four bank letters, two country letters, two location characters and optionally three branch characters.
bool isValidBic(const QString& text);

// The check of one master-data field's text as typed: its message, or none when the field takes it (an
// empty text included). The edit screen and the first-run wizard check with it.
std::optional<QString> officeFieldIssue(OfficeDetailField field, const QString& text);
// Whether the field's trimmed text differs from the record's trimmed value; every field without a record.
bool officeFieldChanged(const std::optional<Office>& stored, const OfficeDetailTexts& texts, OfficeDetailField field);
// The first check that the form's texts fail before saving: its message and the field it is shown under
// (none for the missing record). Only the fields changed against the stored record are checked, so that a
// value stored before these checks existed does not block saving the others.
struct OfficeDetailRefusal {
    std::optional<OfficeDetailField> field;
    QString message;
};
std::optional<OfficeDetailRefusal> officeDetailsRefusalOf(const OfficeDetailTexts& texts,
                                                         const std::optional<Office>& stored);
// Every refused field at once, in the order above (the missing record alone, when it is missing).
std::vector<OfficeDetailRefusal> officeDetailsRefusalsOf(const OfficeDetailTexts& texts,
                                                        const std::optional<Office>& stored);
// Its message alone; none when the texts may be saved.
std::optional<QString> officeDetailsRefusal(const OfficeDetailTexts& texts, const std::optional<Office>& stored);
// The update of the master-data columns in their order, every text trimmed; the federal state follows the
// postal code, and the optional columns are written as none when empty.
Json officeDetailUpdate(const OfficeDetailTexts& texts,
                        const std::function<std::optional<QString>(const std::optional<QString>&)>& federalStateOf);

}  // namespace halvex
