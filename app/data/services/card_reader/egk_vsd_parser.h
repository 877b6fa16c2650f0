#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace halvex {

// A person as the statutory health card names them: its personal data (EF.PD) and insurance data
// (EF.VD). Every field may be absent; a present text is trimmed and never empty (absent is empty here).
struct InsuredPersonData {
    QString firstName;
    QString lastName;
    QString namePrefix;  // "Vorsatzwort", e.g. "von"
    QString nameSuffix;  // "Namenszusatz", e.g. "Freiherr"
    std::optional<QDate> birthDate;
    QString sex;  // the card's code as read: "M", "W", "D" or "X"
    QString street;
    QString houseNumber;
    QString zipCode;
    QString city;
    QString countryCode;
    QString insuranceNumber;  // KVNR
    QString insurerName;
    QString insurerIk;    // the insurer's institution code ("Kostentraegerkennung")
    QString insuredKind;  // "Versichertenart", the card's code as read
    std::optional<QDate> coverageStart;
    std::optional<QDate> coverageEnd;

    // The non-blank name prefix, first name, name suffix and last name, joined by spaces.
    QString fullName() const;
    // A last name or an insurance number.
    bool isUsable() const;
    // Each field of `other` where it has one, else this one's.
    InsuredPersonData mergeWith(const InsuredPersonData& other) const;
    // For debug lines: which parts are there, never the person's name or number.
    QString toString() const;
    friend bool operator==(const InsuredPersonData&, const InsuredPersonData&) = default;
};

// gzip data inflated up to kMaxInflated bytes (card files are a few kilobytes); bytes after the end of
// the compressed stream are ignored. None when it is not valid gzip or inflates to more.
std::optional<QByteArray> gunzipBytes(const QByteArray& data);
constexpr qsizetype kMaxInflated = 1 << 20;

// The card's two files to one record. Each file holds a header and then gzip-compressed XML; the XML is
// searched from the file's fixed offset (2 for the personal data, 8 for the insurance data) and then at
// every gzip magic in the file, the first candidate that inflates and parses wins. Elements are found by
// local name (any prefix); no DTD is accepted, so no entity is ever expanded or fetched. The text is
// decoded by the declared encoding (ISO-8859-15, ISO-8859-1), else as UTF-8 with U+FFFD for bad bytes.
namespace EgkVsdParser {
// The personal record merged with the insurance record; either alone; none when neither reads.
std::optional<InsuredPersonData> parse(const std::optional<QByteArray>& personalData,
                                       const std::optional<QByteArray>& insuranceData);
std::optional<InsuredPersonData> parsePersonalData(const QByteArray& bytes);
std::optional<InsuredPersonData> parseInsuranceData(const QByteArray& bytes);
// Digits only: YYYY[MM[DD]], month and day 1 when missing; a day past the month's end rolls over.
std::optional<QDate> parseDate(const QString& text);
}  // namespace EgkVsdParser

}  // namespace halvex
