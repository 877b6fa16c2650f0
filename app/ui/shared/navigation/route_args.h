/*
 * Defines the argument records of the routes and a common holder through which a router can keep
 * any of them. Each record lists its members in fields(), and equality, hash and text form are all
 * built from that list by the templates at the top. makeRouteArgs moves a record into a shared,
 * constant RouteArgsOf, and as() gives the typed record back after comparing kName. The name is
 * thus the type tag at run time, so it must be unique among the records.
 */
#pragma once

#include "ui/shared/navigation/route_values.h"

#include <QString>

#include <concepts>
#include <memory>
#include <tuple>

namespace halvex {

// One named field of an argument record, for equality, hash and text form.
template <typename T>
struct RouteField {
    // Not owned, so it must outlive the field; the records below pass string literals.
    const char* name;
    // Refers to the member inside the record, without a copy. A field, and a tuple of fields, is
    // valid only as long as the record it came from.
    const T& value;
};
// Deduces T from the member, so fields() can list members of different types without naming them.
template <typename T>
RouteField<T> routeField(const char* name, const T& value) {
    return {name, value};
}

// An argument record: a value type with a static kName and fields() in field order. Two records are
// equal when every field is (callbacks take no part); the hash combines the fields' hashes; the text
// form is "Name{field: value, …}".
template <typename T>
concept RouteArgsRecord = requires(const T& t) {
    { T::kName } -> std::convertible_to<const char*>;
    // Only the call itself is checked here. That the result is a tuple of RouteField shows up
    // first when std::apply is instantiated in the templates below.
    t.fields();
};

// Both tuples are unpacked so that the fields meet by position, and the && fold stops at the first
// unequal pair. Both sides have the same type T, so the tuples have the same length. The view key
// is a field like the others and takes part.
template <RouteArgsRecord T>
bool operator==(const T& a, const T& b) {
    return std::apply(
        [&](const auto&... fa) {
            return std::apply([&](const auto&... fb) { return (route_values::equal(fa.value, fb.value) && ...); },
                              b.fields());
        },
        a.fields());
}

// XOR does not depend on order, and equal hashes cancel out: field hashes 5, 3 and 5 give 3.
// Neither the field names nor kName go in, so records of two types with the same field values can
// collide. Equality has to settle such cases.
template <RouteArgsRecord T>
std::size_t routeArgsHash(const T& r) {
    return std::apply([](const auto&... f) { return (std::size_t(0) ^ ... ^ route_values::hash(f.value)); },
                      r.fields());
}

// Field texts a and 7 in a ComplaintsRouteArgs give "ComplaintsRouteArgs{key: a, patientId: 7}".
// The + operators bind tighter than <<, so each field adds one joined string to the list.
template <RouteArgsRecord T>
QString routeArgsText(const T& r) {
    QStringList pairs;
    std::apply(
        [&](const auto&... f) {
            ((pairs << QString::fromUtf8(f.name) + QStringLiteral(": ") + route_values::text(f.value)), ...);
        },
        r.fields());
    return QString::fromUtf8(T::kName) + u'{' + pairs.join(QStringLiteral(", ")) + u'}';
}

// QHash and QSet find this overload by argument-dependent lookup, so a record can serve as their
// key. It has to stay consistent with operator==: both read the same fields().
template <RouteArgsRecord T>
std::size_t qHash(const T& r, std::size_t seed = 0) {
    return routeArgsHash(r) ^ seed;
}

// An argument record of any route, as the router holds it.
class RouteArgs {
public:
    // Holders are used through this base, so destroying one by a base pointer must reach the
    // record's destructor.
    virtual ~RouteArgs() = default;
    // Also the type tag that as() compares; an implementation must return the kName of the record
    // it really holds.
    virtual QString recordName() const = 0;
    // False for a record of another type, whatever its fields contain.
    virtual bool equals(const RouteArgs& other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual QString toString() const = 0;

    // The record when it is of type T, else none.
    template <RouteArgsRecord T>
    const T* as() const;
};

// Holds one record by value behind the untyped interface. The record is set in the constructor and
// can only be read afterwards.
template <RouteArgsRecord T>
class RouteArgsOf : public RouteArgs {
public:
    explicit RouteArgsOf(T value) : m_value(std::move(value)) {}
    const T& value() const { return m_value; }
    QString recordName() const override { return QString::fromUtf8(T::kName); }
    bool equals(const RouteArgs& other) const override {
        // Null when the other holder has a different record name, so the comparison below runs
        // only between records of one type.
        const T* o = other.as<T>();
        return o && *o == m_value;
    }
    // Uses the same fields as equals, so equal holders have equal hashes as long as the field
    // functions agree with each other.
    std::size_t hash() const override { return routeArgsHash(m_value); }
    QString toString() const override { return routeArgsText(m_value); }

private:
    T m_value;
};

// Defined after RouteArgsOf because the cast needs the complete class. The result points into this
// holder and is valid only while the holder lives.
template <RouteArgsRecord T>
const T* RouteArgs::as() const {
    // This test is what makes the static_cast below valid. If two record types had the same kName,
    // it would pass for the wrong one and the cast would be undefined behaviour, so a record
    // copied as a template for a new one needs a new name.
    if (recordName() != QString::fromUtf8(T::kName)) return nullptr;
    return &static_cast<const RouteArgsOf<T>*>(this)->value();
}

// Takes the record by value and moves it on, so a caller can give up a large record without a
// copy. The shared pointer is to const, so its holders cannot change each other's arguments.
template <RouteArgsRecord T>
std::shared_ptr<const RouteArgs> makeRouteArgs(T value) {
    return std::make_shared<RouteArgsOf<T>>(std::move(value));
}

using route_values::Action;
using route_values::AsyncAnswer;
using route_values::LicenseEntry;
// The scan data map of a document or prescription scan, in its keys' order.
using ScanData = Json;

// Every record carries the page's optional view key, which no caller sets.

struct AppointmentDetailRouteArgs {
    static constexpr const char* kName = "AppointmentDetailRouteArgs";
    AppointmentWithDetails appointment;
    std::optional<QString> key;
    // The tuple holds references to this record's members, so it must not outlive the record. A
    // member added to a record has to be added here too, or equality, hash and text ignore it. The
    // same holds for every record below.
    auto fields() const { return std::tuple{routeField("appointment", appointment), routeField("key", key)}; }
};

// With nothing set this is still a complete record: all its members are optional.
struct AddOrUpdateTreatmentRouteArgs {
    static constexpr const char* kName = "AddOrUpdateTreatmentRouteArgs";
    std::optional<QString> key;
    std::optional<Treatment> treatment;
    std::optional<QString> therapyType;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("treatment", treatment),
                          routeField("therapyType", therapyType)};
    }
};

struct AnamnesisFormEditorRouteArgs {
    static constexpr const char* kName = "AnamnesisFormEditorRouteArgs";
    std::optional<QString> key;
    std::optional<AnamnesisForm> form;
    auto fields() const { return std::tuple{routeField("key", key), routeField("form", form)}; }
};

struct BankTransactionDetailRouteArgs {
    static constexpr const char* kName = "BankTransactionDetailRouteArgs";
    std::optional<QString> key;
    // Stays 0 when the caller leaves it out. The record does not compare it with the id inside
    // initialTransaction, so a caller that sets both must take them from the same transaction.
    qint64 bankTransactionId = 0;
    std::optional<BankTransaction> initialTransaction;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("bankTransactionId", bankTransactionId),
                          routeField("initialTransaction", initialTransaction)};
    }
};

struct ComplaintsRouteArgs {
    static constexpr const char* kName = "ComplaintsRouteArgs";
    std::optional<QString> key;
    qint64 patientId = 0;
    auto fields() const { return std::tuple{routeField("key", key), routeField("patientId", patientId)}; }
};

// Has the same members as ComplaintsRouteArgs. With equal values both hash alike, but equals is
// false between them because the record names differ.
struct CreateComplaintRouteArgs {
    static constexpr const char* kName = "CreateComplaintRouteArgs";
    std::optional<QString> key;
    qint64 patientId = 0;
    auto fields() const { return std::tuple{routeField("key", key), routeField("patientId", patientId)}; }
};

struct EmailTemplateDetailRouteArgs {
    static constexpr const char* kName = "EmailTemplateDetailRouteArgs";
    std::optional<QString> key;
    // Plain strings rather than optionals: a title or default text left out is a null QString,
    // which isEmpty() reports as empty.
    QString title;
    QString defaultText;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("title", title), routeField("defaultText", defaultText)};
    }
};

// The sent-mail detail: the mail, the title of its header, the recipients (names and addresses in
// the same order; none: the mail's own address under the title) and the collective mailing flags.
struct SentEmailDetailRouteArgs {
    static constexpr const char* kName = "SentEmailDetailRouteArgs";
    std::optional<QString> key;
    SentEmail email;
    QString patientName;
    std::vector<QString> recipientNames;
    // Entry i belongs to recipientNames[i], so code that adds, removes or sorts must change both
    // lists. The record does not compare their lengths.
    std::vector<QString> recipientEmails;
    bool isCollective = false;
    bool isPersonalized = false;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("email", email), routeField("patientName", patientName),
                          routeField("recipientNames", recipientNames), routeField("recipientEmails", recipientEmails),
                          routeField("isCollective", isCollective), routeField("isPersonalized", isPersonalized)};
    }
};

// The approval of one held mail.
struct PendingAppointmentMailRouteArgs {
    // Shares its member list with BriefversandDetailRouteArgs; only kName and the C++ type keep
    // the two apart.
    static constexpr const char* kName = "PendingAppointmentMailRouteArgs";
    std::optional<QString> key;
    SentEmail email;
    QString patientName;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("email", email), routeField("patientName", patientName)};
    }
};

// The detail of one letter.
struct BriefversandDetailRouteArgs {
    static constexpr const char* kName = "BriefversandDetailRouteArgs";
    std::optional<QString> key;
    SentEmail email;
    QString patientName;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("email", email), routeField("patientName", patientName)};
    }
};

struct InviteAcceptedRouteArgs {
    static constexpr const char* kName = "InviteAcceptedRouteArgs";
    std::optional<QString> key;
    std::optional<QString> email;
    auto fields() const { return std::tuple{routeField("key", key), routeField("email", email)}; }
};

struct InvoiceDetailRouteArgs {
    static constexpr const char* kName = "InvoiceDetailRouteArgs";
    std::optional<QString> key;
    qint64 invoiceId = 0;
    // Takes part in equality: invoice 7 opened with readOnly true and the same invoice with false
    // are two different records.
    bool readOnly = false;
    std::optional<Invoice> initialInvoice;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("invoiceId", invoiceId), routeField("readOnly", readOnly),
                          routeField("initialInvoice", initialInvoice)};
    }
};

// The four starting points are independent members, and the record accepts any combination of
// them. Which one wins when several are set is up to the code that reads it.
struct InvoiceEditorRouteArgs {
    static constexpr const char* kName = "InvoiceEditorRouteArgs";
    std::optional<QString> key;
    std::optional<qint64> prescriptionId;
    // Not optional, unlike its neighbours, so an empty list is the only way to say that there are
    // none.
    std::vector<qint64> appointmentIdsWithoutPrescription;
    std::optional<qint64> manualPatientId;
    std::optional<qint64> noShowAppointmentId;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("prescriptionId", prescriptionId),
                          routeField("appointmentIdsWithoutPrescription", appointmentIdsWithoutPrescription),
                          routeField("manualPatientId", manualPatientId),
                          routeField("noShowAppointmentId", noShowAppointmentId)};
    }
};

struct LicenseRouteArgs {
    static constexpr const char* kName = "LicenseRouteArgs";
    std::optional<QString> key;
    QString name;
    std::vector<LicenseEntry> licenses;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("name", name), routeField("licenses", licenses)};
    }
};

struct LoginRouteArgs {
    static constexpr const char* kName = "LoginRouteArgs";
    std::optional<QString> key;
    std::optional<QString> initialEmail;
    auto fields() const { return std::tuple{routeField("key", key), routeField("initialEmail", initialEmail)}; }
};

struct OfficeDetailRouteArgs {
    static constexpr const char* kName = "OfficeDetailRouteArgs";
    std::optional<QString> key;
    // Held by value when set, so the record keeps the office as it was when the route was made;
    // later changes elsewhere do not reach it.
    std::optional<Office> office;
    std::optional<QString> focusField;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("office", office), routeField("focusField", focusField)};
    }
};

struct PatientAnamneseRouteArgs {
    static constexpr const char* kName = "PatientAnamneseRouteArgs";
    std::optional<QString> key;
    // Required in the sense that it is not optional: a caller that leaves it out gets a
    // default-constructed patient, which cannot be told apart by has_value().
    PatientWithDetails patientWithDetails;
    int pageOffset = 0;
    int pagesAfter = 0;
    std::optional<QString> appointmentType;
    std::optional<qint64> prescriptionId;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("patientWithDetails", patientWithDetails),
                          routeField("pageOffset", pageOffset),
                          routeField("pagesAfter", pagesAfter),
                          routeField("appointmentType", appointmentType),
                          routeField("prescriptionId", prescriptionId)};
    }
};

struct PatientDetailRouteArgs {
    static constexpr const char* kName = "PatientDetailRouteArgs";
    std::optional<QString> key;
    // openPatientDetailById sets only this member, so a page opened that way has tab 0, no scan
    // data, no search name and both flags false.
    std::optional<PatientWithDetails> patientWithDetails;
    int initialTab = 0;
    bool prescriptionsOnly = false;
    // None means that no scan came along, which differs from a scan map that is present but has no
    // entries.
    std::optional<ScanData> prefilledScanData;
    std::optional<QString> initialSearchName;
    bool focusPhone = false;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("patientWithDetails", patientWithDetails),
                          routeField("initialTab", initialTab),
                          routeField("prescriptionsOnly", prescriptionsOnly),
                          routeField("prefilledScanData", prefilledScanData),
                          routeField("initialSearchName", initialSearchName),
                          routeField("focusPhone", focusPhone)};
    }
};

struct PatientDocumentsRouteArgs {
    static constexpr const char* kName = "PatientDocumentsRouteArgs";
    std::optional<QString> key;
    // Stored next to the full patient and compared as a separate field. Nothing here derives one
    // from the other, so a caller has to set both for the same patient.
    qint64 patientId = 0;
    PatientWithDetails patientWithDetails;
    // Starts at 1, while the anamnesis and questionnaire records start at 0. A caller that passes
    // the offset on from one record to another should set it explicitly rather than rely on the
    // default.
    int pageOffset = 1;
    int pagesAfter = 0;
    std::optional<QString> appointmentType;
    std::optional<qint64> prescriptionId;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("patientId", patientId),
                          routeField("patientWithDetails", patientWithDetails),
                          routeField("pageOffset", pageOffset),
                          routeField("pagesAfter", pagesAfter),
                          routeField("appointmentType", appointmentType),
                          routeField("prescriptionId", prescriptionId)};
    }
};

struct PatientFormOverviewRouteArgs {
    static constexpr const char* kName = "PatientFormOverviewRouteArgs";
    std::optional<QString> key;
    PatientWithDetails patientWithDetails;
    std::optional<QString> appointmentType;
    std::optional<qint64> prescriptionId;
    // The one flag among these records that defaults to true; a caller that does not want it has
    // to pass false.
    bool needsAnamnese = true;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("patientWithDetails", patientWithDetails),
                          routeField("appointmentType", appointmentType), routeField("prescriptionId", prescriptionId),
                          routeField("needsAnamnese", needsAnamnese)};
    }
};

struct PatientImageViewerRouteArgs {
    static constexpr const char* kName = "PatientImageViewerRouteArgs";
    std::optional<QString> key;
    qint64 patientId = 0;
    // Not checked against initialImages. The defaults are 0 and an empty list, so a reader must
    // test the list before using the index on it.
    int initialIndex = 0;
    std::vector<PatientImage> initialImages;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("patientId", patientId),
                          routeField("initialIndex", initialIndex), routeField("initialImages", initialImages)};
    }
};

// Same members, order and defaults as PatientAnamneseRouteArgs, so a change to the page counting
// or the prescription fields probably concerns both records.
struct PatientQuestionnaireRouteArgs {
    static constexpr const char* kName = "PatientQuestionnaireRouteArgs";
    std::optional<QString> key;
    PatientWithDetails patientWithDetails;
    int pageOffset = 0;
    int pagesAfter = 0;
    std::optional<QString> appointmentType;
    std::optional<qint64> prescriptionId;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("patientWithDetails", patientWithDetails),
                          routeField("pageOffset", pageOffset),
                          routeField("pagesAfter", pagesAfter),
                          routeField("appointmentType", appointmentType),
                          routeField("prescriptionId", prescriptionId)};
    }
};

struct PatientSelectionRouteArgs {
    static constexpr const char* kName = "PatientSelectionRouteArgs";
    std::optional<QString> key;
    std::optional<QDateTime> preSelectedDateTime;
    std::optional<qint64> preSelectedTherapistId;
    std::optional<int> preSelectedDurationMinutes;
    // This flag and forWaitlist are independent, and both are false by default. The record does
    // not rule out that both are true.
    bool forManualInvoice = false;
    bool forWaitlist = false;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("preSelectedDateTime", preSelectedDateTime),
                          routeField("preSelectedTherapistId", preSelectedTherapistId),
                          routeField("preSelectedDurationMinutes", preSelectedDurationMinutes),
                          routeField("forManualInvoice", forManualInvoice),
                          routeField("forWaitlist", forWaitlist)};
    }
};

struct PatientWizardRouteArgs {
    static constexpr const char* kName = "PatientWizardRouteArgs";
    std::optional<QString> key;
    std::optional<QString> initialName;
    std::optional<PatientWithDetails> patient;
    // The optional around the vector keeps "not given" apart from "given, but empty", so readers
    // must test has_value() before they look at the size.
    std::optional<std::vector<PrescriptionWithDetails>> activePrescriptions;
    std::optional<QDateTime> preSelectedStart;
    std::optional<qint64> preSelectedTherapistId;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("initialName", initialName),
                          routeField("patient", patient),
                          routeField("activePrescriptions", activePrescriptions),
                          routeField("preSelectedStart", preSelectedStart),
                          routeField("preSelectedTherapistId", preSelectedTherapistId)};
    }
};

struct PdfViewerRouteArgs {
    static constexpr const char* kName = "PdfViewerRouteArgs";
    std::optional<QString> key;
    QString imageUrl;
    QString title;
    // Since callbacks do not count in equality, two records with the same key, URL and title are
    // equal even if their callbacks differ. Code that keeps an existing record in place of an
    // equal one keeps the old callbacks too.
    Action onRename;
    AsyncAnswer onDelete;  // true when the document was deleted
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("imageUrl", imageUrl), routeField("title", title),
                          routeField("onRename", onRename), routeField("onDelete", onDelete)};
    }
};

struct PracticeDocumentEditorRouteArgs {
    static constexpr const char* kName = "PracticeDocumentEditorRouteArgs";
    std::optional<QString> key;
    QString docType;
    auto fields() const { return std::tuple{routeField("key", key), routeField("docType", docType)}; }
};

// Only the patient is a plain value here; the prescription may be none. The members that begin
// with fallback are stored, compared and hashed whether or not
// showAppointmentsWithoutPrescriptionFallback is true, so leftovers in them make two otherwise
// equal records differ.
struct PrescriptionDetailRouteArgs {
    static constexpr const char* kName = "PrescriptionDetailRouteArgs";
    std::optional<QString> key;
    PatientWithDetails patient;
    std::optional<PrescriptionWithDetails> prescriptionWithDetails;
    std::optional<ScanData> prefilledScanData;
    bool carryoverFromScan = false;
    bool showAppointmentsWithoutPrescriptionFallback = false;
    std::optional<QDateTime> fallbackPreSelectedStart;
    std::optional<qint64> fallbackPreSelectedTherapistId;
    std::optional<int> fallbackPreSelectedDurationMinutes;
    std::optional<QString> fallbackInitialAvailability;
    std::optional<int> fallbackWaitlistWeeks;
    std::optional<qint64> fallbackWaitlistEntryId;
    // Last in the record, so a designated initialiser must name it after the fallback members; C++
    // requires declaration order.
    bool startInEditMode = false;
    auto fields() const {
        return std::tuple{
            routeField("key", key),
            routeField("patient", patient),
            routeField("prescriptionWithDetails", prescriptionWithDetails),
            routeField("prefilledScanData", prefilledScanData),
            routeField("carryoverFromScan", carryoverFromScan),
            routeField("showAppointmentsWithoutPrescriptionFallback", showAppointmentsWithoutPrescriptionFallback),
            routeField("fallbackPreSelectedStart", fallbackPreSelectedStart),
            routeField("fallbackPreSelectedTherapistId", fallbackPreSelectedTherapistId),
            routeField("fallbackPreSelectedDurationMinutes", fallbackPreSelectedDurationMinutes),
            routeField("fallbackInitialAvailability", fallbackInitialAvailability),
            routeField("fallbackWaitlistWeeks", fallbackWaitlistWeeks),
            routeField("fallbackWaitlistEntryId", fallbackWaitlistEntryId),
            routeField("startInEditMode", startInEditMode)};
    }
};

struct ReportRouteArgs {
    static constexpr const char* kName = "ReportRouteArgs";
    std::optional<QString> key;
    qint64 appointmentId = 0;
    std::optional<QString> initialReport;
    std::optional<QString> previousReport;
    std::optional<QString> prescriptionDate;
    // Kept as text, as is prescriptionDate, not as a QDateTime like the preselected times in other
    // records. The record neither parses nor normalises it, so the format is a matter between
    // caller and page.
    QString appointmentDate;
    std::optional<QString> finding;
    QString appointmentStatus;
    auto fields() const {
        return std::tuple{routeField("key", key),
                          routeField("appointmentId", appointmentId),
                          routeField("initialReport", initialReport),
                          routeField("previousReport", previousReport),
                          routeField("prescriptionDate", prescriptionDate),
                          routeField("appointmentDate", appointmentDate),
                          routeField("finding", finding),
                          routeField("appointmentStatus", appointmentStatus)};
    }
};

struct ServiceBlockEditorRouteArgs {
    static constexpr const char* kName = "ServiceBlockEditorRouteArgs";
    std::optional<QString> key;
    std::optional<HeilpraktikerServiceBlock> block;
    auto fields() const { return std::tuple{routeField("key", key), routeField("block", block)}; }
};

struct ShiftScheduleRouteArgs {
    static constexpr const char* kName = "ShiftScheduleRouteArgs";
    std::optional<QString> key;
    // The whole therapist, not an id, so the page can read it without a lookup, but it is a
    // snapshot from the time the route was made.
    TherapistWithDetails therapist;
    auto fields() const { return std::tuple{routeField("key", key), routeField("therapist", therapist)}; }
};

struct TherapistDetailRouteArgs {
    static constexpr const char* kName = "TherapistDetailRouteArgs";
    std::optional<QString> key;
    // None: the page creates a new therapist.
    std::optional<TherapistWithDetails> therapist;
    // showTherapistDetailById passes the complete list, the opened therapist included: for the
    // second of three, therapist is that one and this list has all three. Code that looks for
    // clashes with the others must skip the opened one.
    std::vector<TherapistWithDetails> existingTherapists;
    // Arrives unchanged from the caller, also from QML through Navigation; no range check happens
    // on the way.
    int initialTab = 0;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("therapist", therapist),
                          routeField("existingTherapists", existingTherapists), routeField("initialTab", initialTab)};
    }
};

// Both ids are optional and independent, so a record may carry a patient, an entry, both or
// neither.
struct WaitlistEntryRouteArgs {
    static constexpr const char* kName = "WaitlistEntryRouteArgs";
    std::optional<QString> key;
    std::optional<qint64> patientId;
    std::optional<qint64> entryId;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("patientId", patientId), routeField("entryId", entryId)};
    }
};

// The appointment planner's route. The preselected therapists are keyed by the prescription's id.
struct AddAppointmentFinderRouteArgs {
    // The view key comes third here, after the patient and the prescription. Designated
    // initialisers must follow this order, and the text form lists the fields in the order of
    // fields().
    static constexpr const char* kName = "AddAppointmentFinderRouteArgs";
    PatientWithDetails selectedPatient;
    std::optional<PrescriptionWithDetails> selectedPrescription;
    std::optional<QString> key;
    std::optional<QDateTime> preSelectedStart;
    std::optional<qint64> preSelectedTherapistId;
    std::optional<QString> initialAvailability;
    bool prescriptionStepSkipped = false;
    bool prescriptionJustCreated = false;
    std::optional<int> initialShowWeeks;
    bool autoConfirmFirstSuggestion = false;
    // None differs from an empty map, so test has_value() first. A std::map iterates by ascending
    // id: entries added for 9 and then 4 are visited as 4, 9.
    std::optional<std::map<qint64, std::vector<TherapistWithDetails>>> initialTherapistsByPrescription;
    std::optional<qint64> waitlistEntryId;
    // Lists all twelve members in declaration order. A member missing here would let two planner
    // routes that differ only in it count as equal.
    auto fields() const {
        return std::tuple{routeField("selectedPatient", selectedPatient),
                          routeField("selectedPrescription", selectedPrescription),
                          routeField("key", key),
                          routeField("preSelectedStart", preSelectedStart),
                          routeField("preSelectedTherapistId", preSelectedTherapistId),
                          routeField("initialAvailability", initialAvailability),
                          routeField("prescriptionStepSkipped", prescriptionStepSkipped),
                          routeField("prescriptionJustCreated", prescriptionJustCreated),
                          routeField("initialShowWeeks", initialShowWeeks),
                          routeField("autoConfirmFirstSuggestion", autoConfirmFirstSuggestion),
                          routeField("initialTherapistsByPrescription", initialTherapistsByPrescription),
                          routeField("waitlistEntryId", waitlistEntryId)};
    }
};

}  // namespace halvex
