/*
 * Decides which appointments and draft invoices count for the invoice editor, and builds the
 * invoice lines it proposes. The searches for an existing invoice share one scan over drafts and
 * differ only in the test they pass in. The builders turn appointments, treatments and catalogue
 * items into lines, merging equal ones by description and unit price where a quantity makes sense.
 * Prices depend on an insurance type, which is settled first and then passed to the pricing calls.
 * Nothing here keeps state between calls: the functions work on what they are given and return new
 * values.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"

#include "data/billing/invoice_rules.h"
#include "data/billing/small_business.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace halvex::invoice_editor {

namespace {

bool isDraft(const Invoice& invoice) { return invoice.status.trimmed().toLower() == u"draft"; }

// The newest of the invoices that pass the test (the first of equal creation times).
std::optional<Invoice> newestDraft(const std::vector<Invoice>& invoices,
                                   const std::function<bool(const Invoice&)>& test) {
    // Points into the caller's vector during the scan, so only the winner is copied, on return.
    const Invoice* best = nullptr;
    for (const Invoice& invoice : invoices) {
        if (invoice.deleted || !isDraft(invoice) || !test(invoice)) continue;
        // The strict comparison keeps the earlier entry when two creation times are equal, so the
        // result depends on the list's order only in that case.
        if (!best || invoice.createdAt > best->createdAt) best = &invoice;
    }
    return best ? std::optional<Invoice>(*best) : std::nullopt;
}

// A set, so that neither the order nor repeats of the stored ids affect a comparison.
QSet<qint64> metadataAppointmentIds(const Invoice& invoice) {
    const std::vector<qint64> ids = decodeInvoiceMetadata(invoice.notes).appointmentIds;
    return QSet<qint64>(ids.begin(), ids.end());
}

bool isSet(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

void sortByDescription(std::vector<InvoiceLineDraft>& lines) {
    // Compares by character code, so capitals come before small letters and umlauts after z. The
    // stable sort keeps lines of equal description, such as one treatment at two prices, in the
    // order they had.
    std::stable_sort(lines.begin(), lines.end(), [](const InvoiceLineDraft& a, const InvoiceLineDraft& b) {
        return a.description < b.description;
    });
}

// Lines grouped by a key in the order the keys first occur; each further occurrence adds one.
class LineGroups {
public:
    // The description and price of a key's first occurrence are kept; later calls only raise the
    // quantity. The key therefore has to contain everything that must keep two lines apart.
    void add(const QString& key, const QString& description, qint64 unitPriceCents) {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            // The index stores positions and not pointers, as the vector may move its elements
            // when it grows.
            ++m_lines[std::size_t(*it)].quantity;
            return;
        }
        // Must run before the push: the size at this moment is the position the new line will get.
        m_index.insert(key, qsizetype(m_lines.size()));
        m_lines.push_back({.description = description, .quantity = 1, .unitPriceCents = unitPriceCents});
    }
    // Hands the lines over but leaves the index as it is, so this is the last call on a group; a
    // later add could look up a position that is gone.
    std::vector<InvoiceLineDraft> take() { return std::move(m_lines); }

private:
    QHash<QString, qsizetype> m_index;
    std::vector<InvoiceLineDraft> m_lines;
};

// The price is part of the key, so "KG|2500" and "KG|3000" stay two lines and neither is billed at
// the other's price.
QString groupKey(const QString& description, qint64 unitPriceCents) {
    return description + u'|' + QString::number(unitPriceCents);
}

}  // namespace

// Late cancellations and missed appointments are not plain cancellations, because a fee may be
// charged for them.
bool isPlainCancellation(const Appointment& appointment) {
    const AppointmentStatus s = appointment.appointmentStatus();
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient;
}

// A late cancellation or a missed appointment passes unless it is marked as not billable.
bool isBillable(const Appointment& appointment) {
    return !appointment.deleted && !isPlainCancellation(appointment) && !appointment.nonBillable;
}

bool tookPlace(const Appointment& appointment) { return !didNotTakePlace(appointment.appointmentStatus()); }

bool isStorno(const Invoice& invoice) { return invoice.type.trimmed().toLower() == u"storno"; }

std::optional<Invoice> findExistingInvoice(const std::vector<Invoice>& invoices, qint64 prescriptionId) {
    return newestDraft(
        invoices, [prescriptionId](const Invoice& i) { return !isStorno(i) && i.prescriptionId == prescriptionId; });
}

// Finds the draft for appointments billed without a prescription. With no patient nothing can
// match, so the search is skipped.
std::optional<Invoice> findExistingInvoiceForAppointments(const std::vector<Invoice>& invoices,
                                                          std::optional<qint64> patientId,
                                                          const std::vector<qint64>& appointmentIds) {
    if (!patientId) return std::nullopt;
    const QSet<qint64> wanted(appointmentIds.begin(), appointmentIds.end());
    return newestDraft(invoices, [&](const Invoice& i) {
        // The ids must agree as whole sets: a draft for 1 and 2 fits a request for 2 and 1, but
        // not one for 1, 2 and 3. The decoding of the notes comes last, so it runs only for drafts
        // that pass the cheaper checks.
        return !isStorno(i) && i.patientId == *patientId && !i.prescriptionId && metadataAppointmentIds(i) == wanted;
    });
}

std::optional<Invoice> findExistingNoShowInvoice(const std::vector<Invoice>& invoices, qint64 appointmentId) {
    return newestDraft(invoices, [appointmentId](const Invoice& i) {
        // The set holds a single id, so a draft that covers this appointment together with others
        // does not match.
        return i.type == u"no_show" && metadataAppointmentIds(i) == QSet<qint64>{appointmentId};
    });
}

std::optional<QString> insuranceTypeFor(const PrescriptionWithDetails* prescription, const Patient* patient) {
    // The type on the prescription wins over the patient's. One of blanks counts as missing and
    // falls through to the patient.
    if (prescription && isSet(prescription->prescription.insuredType)) return prescription->prescription.insuredType;
    return patient ? patient->insuranceType : std::nullopt;
}

qint64 unitPriceFor(const Treatment& treatment, const std::optional<QString>& insuranceType) {
    return treatmentUnitPriceCents(treatment, insuranceType);
}

// Tries three sources in turn and uses the first that yields lines: the treatments recorded on the
// appointments, those of the prescription, and a general line. The sources are not mixed. Every
// appointment passed in counts, so the caller has to filter them first.
std::vector<InvoiceLineDraft> buildDefaultItems(bool heilpraktikerLinesEmpty,
                                                const std::vector<AppointmentWithDetails>& appointments,
                                                const PrescriptionWithDetails* prescription,
                                                const std::optional<QString>& insuranceType) {
    LineGroups groups;
    for (const AppointmentWithDetails& a : appointments)
        for (const Treatment& t : a.treatments) {
            const QString label = t.name.trimmed();
            if (label.isEmpty()) continue;
            const qint64 price = unitPriceFor(t, insuranceType);
            // Two appointments with "KG" at 2500 cents each give one line with quantity 2, so 5000
            // cents. The same name at another price starts a line of its own.
            groups.add(groupKey(label, price), label, price);
        }
    std::vector<InvoiceLineDraft> lines = groups.take();
    if (!lines.empty()) {
        // Only lines from appointments are sorted; those from the prescription keep its order.
        sortByDescription(lines);
        return lines;
    }
    // From here on no appointment has a named treatment, so the number of appointments serves as
    // the quantity.
    const auto n = qint64(appointments.size());
    if (n < 1) return {};
    if (prescription && !prescription->treatments.empty()) {
        for (const Treatment& t : prescription->treatments) {
            const QString label = t.name.trimmed();
            // An unnamed treatment is kept under a general name here, while the loop over the
            // appointments skips it. With 6 appointments each prescribed treatment gets quantity
            // 6.
            lines.push_back({.description = label.isEmpty() ? u"Behandlung"_qs : label,
                             .quantity = n,
                             .unitPriceCents = unitPriceFor(t, insuranceType)});
        }
        return lines;
    }
    // The last resort applies only when the caller has no Heilpraktiker lines, as it would
    // otherwise stand beside them. No unit price is set here, so the line keeps the default.
    if (heilpraktikerLinesEmpty) return {{.description = u"Physiotherapeutische Behandlung"_qs, .quantity = n}};
    return {};
}

// For example "analog T 1.2 – Massage" for an analog item of type "T". The suggestions compare
// this text with the lines in use, so both sides have to build it here.
QString heilpraktikerItemDescription(bool isAnalog, const QString& type, const QString& code, const QString& name) {
    return (isAnalog ? u"analog "_qs : QString()) + type + u' ' + code + u" – "_qs + name;
}

// Keeps the order in which the items first occur and, unlike the treatment lines, does not sort
// them.
std::vector<InvoiceLineDraft> groupHeilpraktikerItems(const std::vector<AppointmentHeilpraktikerItem>& items) {
    LineGroups groups;
    for (const AppointmentHeilpraktikerItem& item : items) {
        if (item.deleted) continue;
        const QString description = heilpraktikerItemDescription(item.isAnalog, item.type, item.code, item.name);
        groups.add(groupKey(description, item.priceCents), description, item.priceCents);
    }
    return groups.take();
}

std::vector<InvoiceLineDraft> buildHomeVisitFeeItems(const std::vector<AppointmentWithDetails>& appointments,
                                                     const Office* office) {
    // No office, no fee set, and a fee of zero or less all mean that no line is added.
    const qint64 fee = office ? office->homeVisitFeeCents.value_or(0) : 0;
    if (fee <= 0) return {};
    const auto visits = qint64(std::count_if(appointments.begin(), appointments.end(),
                                             [](const AppointmentWithDetails& a) { return a.appointment.homeVisit; }));
    if (visits == 0) return {};
    // One line for all visits: 3 visits at a fee of 1000 cents give quantity 3 and 3000 cents.
    return {{.description = u"Hausbesuch-Pauschale"_qs, .quantity = visits, .unitPriceCents = fee}};
}

std::vector<InvoiceLineDraft> buildNoShowItems(const std::vector<AppointmentWithDetails>& appointments,
                                               const PrescriptionWithDetails* prescription, const Office* office) {
    // The type is settled once, with the first appointment's patient as fallback, so the
    // appointments passed in should all belong to one patient.
    const std::optional<QString> insuranceType =
        insuranceTypeFor(prescription, appointments.empty() ? nullptr : &appointments.front().patient);
    std::vector<InvoiceLineDraft> lines;
    for (const AppointmentWithDetails& a : appointments) {
        const AppointmentStatus s = a.appointment.appointmentStatus();
        if (s != AppointmentStatus::didNotShowUp && s != AppointmentStatus::canceledLate) continue;
        const std::optional<qint64> fee = noShowFeeCentsForAppointment(a, insuranceType, office);
        // An appointment without a fee of at least one cent gets no line, so the result may be
        // empty even when there are missed appointments.
        if (!fee || *fee < 1) continue;
        // These lines are not merged: each stands for one appointment and carries its id, which a
        // quantity above 1 could not do.
        lines.push_back({.description = noShowInvoiceItemDescription(a.appointment.start),
                         .quantity = 1,
                         .unitPriceCents = *fee,
                         .appointmentId = a.appointment.id});
    }
    sortByDescription(lines);
    return lines;
}

// Two lines give for example "KG|2|2500;MT|1|3000". The order of the lines counts, so moving a
// line changes the result, while an appointment id does not enter into it.
QString itemsFingerprint(const std::vector<InvoiceLineDraft>& lines) {
    QStringList parts;
    parts.reserve(qsizetype(lines.size()));
    for (const InvoiceLineDraft& l : lines)
        parts << l.description + u'|' + QString::number(l.quantity) + u'|' + QString::number(l.unitPriceCents);
    return parts.join(u';');
}

QString normalizeTreatmentKey(const QString& text) { return text.trimmed().toLower(); }

bool involvesHeilpraktiker(const InvoiceEditorState& state) {
    return std::any_of(state.billableAppointments.begin(), state.billableAppointments.end(),
                       [](const AppointmentWithDetails& a) { return a.therapist.isHeilpraktiker(); });
}

// Offers service blocks first, then treatments, then catalogue entries. What the invoice already
// lists is left out of the last two groups.
std::vector<InvoiceItemSuggestion> autocompleteSuggestions(const InvoiceEditorState& state,
                                                           const std::vector<InvoiceLineDraft>& lines) {
    QSet<QString> used;
    for (const InvoiceLineDraft& l : lines) {
        const QString key = normalizeTreatmentKey(l.description);
        // Blank lines, such as one just added, are ignored.
        if (!key.isEmpty()) used.insert(key);
    }
    std::vector<InvoiceItemSuggestion> out;
    for (const HeilpraktikerServiceBlock& block : state.serviceBlocks)
        if (block.id) out.push_back({.label = block.name, .unitPriceCents = 0, .serviceBlockId = block.id});
    const std::optional<QString> insuranceType = insuranceTypeFor(state.prescription ? &*state.prescription : nullptr,
                                                                  state.patient ? &*state.patient : nullptr);
    for (const Treatment& t : state.treatments) {
        const QString key = normalizeTreatmentKey(t.name);
        if (key.isEmpty() || used.contains(key)) continue;
        out.push_back({.label = t.name.trimmed(), .unitPriceCents = unitPriceFor(t, insuranceType)});
    }
    // The catalogue is offered only if at least one billable appointment has a Heilpraktiker as
    // therapist; with no appointments it is left out.
    if (involvesHeilpraktiker(state))
        for (const HeilpraktikerCatalogEntry& e : state.heilpraktikerCatalog) {
            const QString label = heilpraktikerItemDescription(false, e.type, e.code, e.name);
            // Compared in the form without "analog", so an analog line for an entry does not stop
            // the plain entry from being offered.
            if (used.contains(normalizeTreatmentKey(label))) continue;
            // The entry's maximum price is what gets proposed.
            out.push_back({.label = label, .unitPriceCents = e.priceMaxCents});
        }
    return out;
}

}  // namespace halvex::invoice_editor
