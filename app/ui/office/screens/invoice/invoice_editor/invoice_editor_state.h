#pragma once

#include "core/timestamp.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_entry.h"
#include "data/billing/money/invoice_fees.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment.h"
#include "data/entities/row/copy_arg.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// One editable invoice line; lines are replaced, never changed in place.
struct InvoiceLineDraft {
    Q_GADGET
    QML_VALUE_TYPE(invoiceLineDraft)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(qint64 unitPriceCents MEMBER unitPriceCents)
    Q_PROPERTY(qint64 amountCents READ amountCents)
    Q_PROPERTY(bool isServerBooked READ isServerBooked)
public:
    // The stored invoice item the line came from; none for a new line.
    std::optional<qint64> itemId;
    QString description;
    qint64 quantity = 1;
    qint64 unitPriceCents = 0;
    // No-show fee lines, and lines read back from stored items, name their appointment.
    std::optional<qint64> appointmentId;

    qint64 amountCents() const { return quantity * unitPriceCents; }
    // A dunning fee booked when the dunning notice went out: never changed or removed here.
    bool isServerBooked() const { return isDunningFeeDescription(description); }

    static InvoiceLineDraft fromItem(const InvoiceItem& item) {
        return {.itemId = item.id,
                .description = item.description,
                .quantity = item.quantity,
                .unitPriceCents = item.unitPriceCents,
                .appointmentId = item.appointmentId};
    }
    friend bool operator==(const InvoiceLineDraft&, const InvoiceLineDraft&) = default;
};

// One entry of the line autocomplete. A service block's entry inserts all items of the block.
struct InvoiceItemSuggestion {
    Q_GADGET
    QML_VALUE_TYPE(invoiceItemSuggestion)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(qint64 unitPriceCents MEMBER unitPriceCents)
    Q_PROPERTY(QVariant serviceBlockId READ serviceBlockIdValue)
public:
    QString label;
    qint64 unitPriceCents = 0;
    std::optional<qint64> serviceBlockId;

    QVariant serviceBlockIdValue() const { return serviceBlockId ? QVariant(*serviceBlockId) : QVariant(); }
    friend bool operator==(const InvoiceItemSuggestion&, const InvoiceItemSuggestion&) = default;
};

// The changes of one InvoiceEditorState::copyWith: a field not given keeps its value; the optional
// fields (CopyArg, and the practice record as a null pointer) are cleared by an explicit none.
struct InvoiceEditorStateChanges {
    std::optional<bool> isLoading;
    std::optional<bool> isSaving;
    CopyArg<PrescriptionWithDetails> prescription;
    CopyArg<Patient> patient;
    CopyArg<PatientWithDetails> patientWithDetails;
    CopyArg<Invoice> invoice;
    std::optional<std::shared_ptr<const Office>> office;
    std::optional<std::vector<AppointmentWithDetails>> billableAppointments;
    std::optional<std::vector<InvoiceLineDraft>> items;
    std::optional<std::vector<Treatment>> treatments;
    std::optional<std::vector<HeilpraktikerServiceBlock>> serviceBlocks;
    std::optional<std::vector<HeilpraktikerCatalogEntry>> heilpraktikerCatalog;
    CopyArg<std::vector<Timestamp>> serviceDates;
    CopyArg<AccidentInsurer> accidentInsurer;
};

// The invoice editor's draft: what is invoiced, for whom, with which lines, and the catalogues the
// line suggestions come from. Value equality over all fields; the practice record, which has no
// value equality, compares as the same delivery.
struct InvoiceEditorState {
    Q_GADGET
    QML_VALUE_TYPE(invoiceEditorState)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool hasPrescription READ hasPrescription)
    Q_PROPERTY(bool hasPatient READ hasPatient)
    Q_PROPERTY(bool hasPatientWithDetails READ hasPatientWithDetails)
    Q_PROPERTY(bool hasInvoice READ hasInvoice)
    Q_PROPERTY(QVariantList items READ itemList)
public:
    bool isLoading = false;
    bool isSaving = false;
    std::optional<PrescriptionWithDetails> prescription;
    std::optional<Patient> patient;
    std::optional<PatientWithDetails> patientWithDetails;
    // The stored invoice being edited; none until the first save of a new one.
    std::optional<Invoice> invoice;
    std::shared_ptr<const Office> office;
    // The appointments the invoice covers, earliest first.
    std::vector<AppointmentWithDetails> billableAppointments;
    std::vector<InvoiceLineDraft> items;
    // The practice's live treatments by name, and its service blocks: sources of suggestions.
    std::vector<Treatment> treatments;
    std::vector<HeilpraktikerServiceBlock> serviceBlocks;
    // Loaded only for appointments of a Heilpraktiker therapist.
    std::vector<HeilpraktikerCatalogEntry> heilpraktikerCatalog;
    // Dates chosen by the user or stored on the invoice; none means the appointments' days.
    std::optional<std::vector<Timestamp>> serviceDates;
    // When named on the prescription, the invoice goes to this insurer.
    std::optional<AccidentInsurer> accidentInsurer;

    bool hasPrescription() const { return prescription.has_value(); }
    bool hasPatient() const { return patient.has_value(); }
    bool hasPatientWithDetails() const { return patientWithDetails.has_value(); }
    bool hasInvoice() const { return invoice.has_value(); }
    QVariantList itemList() const;

    InvoiceEditorState copyWith(InvoiceEditorStateChanges c) const;
    friend bool operator==(const InvoiceEditorState& a, const InvoiceEditorState& b);
};

}  // namespace halvex
