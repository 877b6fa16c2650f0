/*
 * Copies and compares the invoice editor's state, which is handled as a value: a change builds a
 * new state with copyWith, and operator== tells whether two states differ. Both go through the
 * fields by hand, so a new field must be added to each; copyWith would otherwise drop its change
 * and the comparison would overlook it.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"

#include <algorithm>

namespace halvex {

namespace {

// Serves as the predicate of std::equal below; a difference counts only in these four fields.
bool sameServiceBlock(const HeilpraktikerServiceBlock& a, const HeilpraktikerServiceBlock& b) {
    return a.id == b.id && a.name == b.name && a.officeId == b.officeId && a.deleted == b.deleted;
}

bool sameAccidentInsurer(const std::optional<AccidentInsurer>& a, const std::optional<AccidentInsurer>& b) {
    // Two empty values are equal, one empty and one set are not; past this line both can be
    // dereferenced.
    if (!a || !b) return a.has_value() == b.has_value();
    return a->id == b->id && a->officeId == b->officeId && a->name == b->name && a->ik == b->ik &&
           a->street == b->street && a->houseNumber == b->houseNumber && a->zip == b->zip && a->city == b->city &&
           a->email == b->email && a->deleted == b->deleted;
}

}  // namespace

QVariantList InvoiceEditorState::itemList() const {
    QVariantList out;
    out.reserve(qsizetype(items.size()));
    for (const InvoiceLineDraft& line : items) out << QVariant::fromValue(line);
    return out;
}

InvoiceEditorState InvoiceEditorState::copyWith(InvoiceEditorStateChanges c) const {
    InvoiceEditorState s = *this;
    s.isLoading = keepOr(c.isLoading, isLoading);
    s.isSaving = keepOr(c.isSaving, isSaving);
    // apply needs the current value because a CopyArg has three cases: not given keeps it, an
    // explicit none clears it, a value replaces it.
    s.prescription = c.prescription.apply(prescription);
    s.patient = c.patient.apply(patient);
    s.patientWithDetails = c.patientWithDetails.apply(patientWithDetails);
    s.invoice = c.invoice.apply(invoice);
    // Only the outer optional tells whether a change was given, so a given null pointer clears the
    // office and a given empty vector empties its list.
    if (c.office) s.office = std::move(*c.office);
    if (c.billableAppointments) s.billableAppointments = std::move(*c.billableAppointments);
    if (c.items) s.items = std::move(*c.items);
    if (c.treatments) s.treatments = std::move(*c.treatments);
    if (c.serviceBlocks) s.serviceBlocks = std::move(*c.serviceBlocks);
    if (c.heilpraktikerCatalog) s.heilpraktikerCatalog = std::move(*c.heilpraktikerCatalog);
    s.serviceDates = c.serviceDates.apply(serviceDates);
    s.accidentInsurer = c.accidentInsurer.apply(accidentInsurer);
    return s;
}

bool operator==(const InvoiceEditorState& a, const InvoiceEditorState& b) {
    // The office is compared by pointer, so two separately loaded records with the same contents
    // count as different. Service block lists of different length are unequal, since std::equal
    // gets both ends.
    return a.isLoading == b.isLoading && a.isSaving == b.isSaving && a.prescription == b.prescription &&
           a.patient == b.patient && a.patientWithDetails == b.patientWithDetails && a.invoice == b.invoice &&
           a.office == b.office && a.billableAppointments == b.billableAppointments && a.items == b.items &&
           a.treatments == b.treatments &&
           std::equal(a.serviceBlocks.begin(), a.serviceBlocks.end(), b.serviceBlocks.begin(), b.serviceBlocks.end(),
                      sameServiceBlock) &&
           a.heilpraktikerCatalog == b.heilpraktikerCatalog && a.serviceDates == b.serviceDates &&
           sameAccidentInsurer(a.accidentInsurer, b.accidentInsurer);
}

}  // namespace halvex
