/*
 * Decides whether a patient's proposal still holds something to act on. The document type picks
 * one of two tests: complaints need only one object in their list, while master data is compared
 * key by key with the stored patient. For that comparison both sides are turned into text, the
 * proposal by proposedText and the patient by patientProposalFieldValue, so their spellings of a
 * value must agree.
 */
#include "data/utils/patient_proposal_utils.h"

namespace halvex {

namespace {

// Strings are unwrapped before the dump, which would keep their quotes. A number falls through to
// it, so 10115 becomes "10115" and equals a postal code stored as text.
QString proposedText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>() ? u"true"_qs : u"false"_qs;
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The text before the first "T", and of that the text before the first blank.
QString datePart(const QString& text) { return text.section(u'T', 0, 0).section(u' ', 0, 0); }

bool hasActionableMasterDataChanges(const PatientSignature& signature, const Patient& patient) {
    // Static, so the reference below can bind to it without a copy. Absent data and data that is
    // not an object then both run through the loop as if no key were proposed.
    static const Json empty = Json::object();
    const Json& data = signature.proposedData && signature.proposedData->is_object() ? *signature.proposedData : empty;
    for (const QString& key : proposalMasterDataKeys()) {
        const auto it = data.find(key.toStdString());
        QString proposed = it == data.end() ? QString() : proposedText(*it).trimmed();
        // An empty or blank proposal is skipped, so it never counts as a wish to clear a stored
        // value.
        if (proposed.isEmpty()) continue;
        QString current = patientProposalFieldValue(key, patient).trimmed();
        if (key == u"birth_date") {
            // Both sides lose their time: "1985-07-03T00:00:00.000Z" and "1985-07-03 12:00" both
            // become "1985-07-03". No date is parsed, so "03.07.1985" stays as it is and counts as
            // a change.
            proposed = datePart(proposed);
            current = datePart(current);
        }
        if (proposed != current) return true;
    }
    return false;
}

bool hasActionableComplaints(const PatientSignature& signature) {
    if (!signature.proposedData || !signature.proposedData->is_object()) return false;
    const auto it = signature.proposedData->find("complaints");
    if (it == signature.proposedData->end() || !it->is_array()) return false;
    for (const Json& item : *it)
        if (item.is_object()) return true;
    return false;
}

}  // namespace

const QStringList& proposalMasterDataKeys() {
    // A key added here needs a branch in patientProposalFieldValue too. Without one its current
    // value reads as empty, and a non-empty proposal for it would always count as a change.
    static const QStringList keys = {u"title"_qs,          u"gender"_qs,            u"first_name"_qs,
                                     u"last_name"_qs,      u"street"_qs,            u"house_number"_qs,
                                     u"zip"_qs,            u"city"_qs,              u"phone_number"_qs,
                                     u"email"_qs,          u"birth_date"_qs,        u"doctor"_qs,
                                     u"availability"_qs,   u"insurance_type"_qs,    u"insurance_company"_qs,
                                     u"insurance_number"_qs, u"beihilfe"_qs,        u"insured_person"_qs};
    return keys;
}

QString patientProposalFieldValue(const QString& key, const Patient& p) {
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    if (key == u"title") return text(p.title);
    if (key == u"gender") return text(p.gender);
    if (key == u"first_name") return p.firstName;
    if (key == u"last_name") return p.lastName;
    if (key == u"street") return text(p.street);
    if (key == u"house_number") return text(p.houseNumber);
    if (key == u"zip") return text(p.zip);
    if (key == u"city") return text(p.city);
    if (key == u"phone_number") return text(p.phoneNumber);
    if (key == u"email") return text(p.email);
    if (key == u"birth_date") return p.birthDate ? p.birthDate->toIsoString() : QString();
    if (key == u"doctor") return text(p.doctor);
    if (key == u"availability") return text(p.availability);
    if (key == u"insurance_type") return text(p.insuranceType);
    if (key == u"insurance_company") return text(p.insuranceCompany);
    if (key == u"insurance_number") return text(p.insuranceNumber);
    // A plain flag, so it yields "false" rather than an empty text; a proposed false then equals
    // an unset flag.
    if (key == u"beihilfe") return p.beihilfe ? u"true"_qs : u"false"_qs;
    if (key == u"insured_person") return text(p.insuredPerson);
    return {};
}

bool isPatientProposalActionable(const PatientSignature& signature, const Patient& patient) {
    if (signature.documentType == u"complaint_proposal") return hasActionableComplaints(signature);
    return hasActionableMasterDataChanges(signature, patient);
}

}  // namespace halvex
