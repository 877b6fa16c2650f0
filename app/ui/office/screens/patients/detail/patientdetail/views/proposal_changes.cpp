#include "ui/office/screens/patients/detail/patientdetail/views/proposal_changes.h"

#include "data/entities/enums/patient_enums.h"
#include "data/utils/patient_proposal_utils.h"
#include "ui/shared/views/field_rules.h"

#include <algorithm>
#include <array>
#include <map>

namespace halvex {

namespace {

constexpr std::array<MasterDataKey, 17> kKeys{{
    {"title", u"Titel", 0xEA67},
    {"gender", u"Geschlecht", 0xEA67},
    {"first_name", u"Vorname", 0xEA67},
    {"last_name", u"Nachname", 0xEA67},
    {"birth_date", u"Geburtsdatum", 0xE7E9},
    {"street", u"Straße", 0xE9B2},
    {"house_number", u"Hausnummer", 0xE9B2},
    {"zip", u"PLZ", 0xE9B2},
    {"city", u"Ort", 0xE9B2},
    {"phone_number", u"Telefon", 0xF0D4},
    {"email", u"E-Mail", 0xE159, true},
    {"doctor", u"Arzt", 0xF805},
    {"insurance_type", u"Versichert", 0xF013},
    {"insurance_company", u"Versicherung", 0xF013},
    {"insurance_number", u"Versichertennummer", 0xF013},
    {"beihilfe", u"Beihilfe", 0xF013},
    {"insured_person", u"Versicherter (falls abweichend)", 0xF013},
}};

const MasterDataKey* findKey(const QString& key) {
    for (const auto& k : kKeys)
        if (key == QLatin1String(k.key)) return &k;
    return nullptr;
}

// Cut at the first "T", then at the first blank.
QString datePart(const QString& value) {
    QString v = value.section(u'T', 0, 0);
    return v.section(u' ', 0, 0);
}

template <typename E>
QString memberNameOf(const QString& value) {
    const QString lower = value.toLower();
    for (E e : enumMembers<E>())
        if (enumName(e) == value || label(e).toLower() == lower) return enumName(e);
    return value;
}

template <typename E>
QString labelOfName(const QString& value) {
    if (auto e = fromNameExact<E>(value)) return label(*e);
    return value;
}

}  // namespace

std::span<const MasterDataKey> masterDataKeys() { return kKeys; }

int masterDataIconForKey(const QString& key) {
    const MasterDataKey* k = findKey(key);
    return k ? k->icon : 0xF097;
}

bool masterDataIconRounded(const QString& key) {
    const MasterDataKey* k = findKey(key);
    return k && k->rounded;
}

QString proposedValueText(const Json& data, const std::string& key) {
    if (!data.is_object()) return QString();
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return QString();
    if (it->is_boolean()) return it->get<bool>() ? u"true"_qs : u"false"_qs;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>()).trimmed();
    return QString::fromStdString(it->dump()).trimmed();
}

std::optional<QString> proposedValueRefusal(const QString& key, const QString& value) {
    return checkFieldText(value, false, key == u"email", key == u"phone_number").error;
}

Json proposalData(const PatientSignature& proposal) {
    if (proposal.proposedData && proposal.proposedData->is_object()) return *proposal.proposedData;
    return Json::object();
}

QString rawCurrentPatientValue(const QString& key, const Patient& p) {
    // The birth date by its local calendar day; every other field as the patient list compares it.
    if (key == u"birth_date") return p.birthDate ? p.birthDate->toLocal().date().toString(Qt::ISODate) : QString();
    return patientProposalFieldValue(key, p);
}

QString normalizeForCompare(const QString& key, const QString& value) {
    if (key == u"birth_date") return datePart(value);
    if (key == u"title") return memberNameOf<TitleType>(value);
    if (key == u"gender") return memberNameOf<GenderType>(value);
    return value;
}

QString normalizeForDisplay(const QString& key, const QString& value) {
    if (key == u"birth_date") return datePart(value);
    if (key == u"title") return labelOfName<TitleType>(value);
    if (key == u"gender") return labelOfName<GenderType>(value);
    if (key == u"insurance_type") {
        if (auto t = fromStoredExact<InsuranceType>(value)) return label(*t);
        return value;
    }
    if (key == u"beihilfe") return value == u"true" ? u"Ja"_qs : u"Nein"_qs;
    return value;
}

std::vector<MasterDataChange> masterDataChangedFields(const PatientSignature& proposal, const Patient& patient) {
    const Json data = proposalData(proposal);
    std::vector<MasterDataChange> out;
    for (const auto& k : kKeys) {
        const QString key = QLatin1String(k.key);
        const QString proposed = proposedValueText(data, k.key);
        const QString stored = rawCurrentPatientValue(key, patient).trimmed();
        const QString a = normalizeForCompare(key, proposed);
        const QString b = normalizeForCompare(key, stored);
        if (a.isEmpty() || a == b) continue;
        out.push_back({.key = key,
                       .label = QString::fromUtf16(k.label),
                       .newValue = normalizeForDisplay(key, proposed),
                       .oldValue = b.isEmpty() ? u"–"_qs : normalizeForDisplay(key, stored)});
    }
    return out;
}

std::vector<MasterDataChange> dedupedMasterDataChanges(std::span<const PatientSignature> proposals,
                                                       const Patient& patient) {
    std::map<QString, MasterDataChange> taken;
    for (const PatientSignature& proposal : proposals) {
        for (MasterDataChange& change : masterDataChangedFields(proposal, patient)) {
            const auto it = taken.find(change.key);
            if (it != taken.end() && !(it->second.proposal->signedAt < proposal.signedAt)) continue;
            change.proposal = proposal;
            taken[change.key] = std::move(change);
        }
    }
    std::vector<MasterDataChange> out;
    for (const auto& k : kKeys)
        if (const auto it = taken.find(QLatin1String(k.key)); it != taken.end()) out.push_back(it->second);
    return out;
}

bool proposalHasMasterDataChanges(const PatientSignature& proposal, const Patient& patient) {
    const Json data = proposalData(proposal);
    for (const auto& k : kKeys) {
        const QString key = QLatin1String(k.key);
        QString proposed = proposedValueText(data, k.key);
        if (proposed.isEmpty()) continue;
        QString stored = rawCurrentPatientValue(key, patient).trimmed();
        if (key == u"birth_date") {
            proposed = datePart(proposed);
            stored = datePart(stored);
        }
        if (proposed != stored) return true;
    }
    return false;
}

std::vector<Json> proposedComplaints(const PatientSignature& proposal) {
    std::vector<Json> out;
    const Json data = proposalData(proposal);
    const auto it = data.find("complaints");
    if (it == data.end() || !it->is_array()) return out;
    for (const Json& entry : *it)
        if (entry.is_object()) out.push_back(entry);
    return out;
}

QString proposalRelativeTime(const Timestamp& at, const Timestamp& now) {
    const qint64 minutes = (now.micros() - at.micros()) / (60LL * 1000 * 1000);
    if (minutes < 1) return u"gerade eben"_qs;
    if (minutes < 60) return u"vor %1 Min."_qs.arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23) {
        const qint64 days = hours / 24;
        return u"vor %1 %2"_qs.arg(days).arg(days == 1 ? u"Tag"_qs : u"Tagen"_qs);
    }
    return u"vor %1 %2"_qs.arg(hours).arg(hours == 1 ? u"Stunde"_qs : u"Stunden"_qs);
}

}  // namespace halvex
