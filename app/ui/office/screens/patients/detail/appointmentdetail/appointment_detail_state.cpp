/*
 * Implements the appointment page's data as a value that is copied with changes, compared, printed
 * and hashed. Copying starts from the present state and lays the supplied changes over it, leaving
 * the original as it was. Comparison looks deeper than the text form, which cuts records down to
 * ids and a few details. The hash is computed from that text, so equal states must give equal
 * text, while different states may share one. A field added to the state has to be carried through
 * copying, comparison and text alike.
 */
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_state.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace halvex {

namespace {

QString text(bool v) { return v ? u"true"_qs : u"false"_qs; }
// A record without an id prints as null, one with id 42 as 42.
QString idText(const std::optional<qint64>& id) { return id ? QString::number(*id) : u"null"_qs; }
QString text(const Appointment& a) {
    return u"Appointment(id: "_qs + idText(a.id) + u", status: "_qs + a.status + u", start: "_qs +
           a.start.toIsoString() + u')';
}
QString text(const AppointmentWithDetails& a) {
    return u"AppointmentWithDetails(id: "_qs + idText(a.appointment.id) + u", status: "_qs + a.appointment.status +
           u", treatments: "_qs + QString::number(a.treatments.size()) + u')';
}
QString text(const PrescriptionWithDetails& p) {
    return u"PrescriptionWithDetails(id: "_qs + idText(p.prescription.id) + u", appointments: "_qs +
           QString::number(p.appointments.size()) + u')';
}
QString text(const PatientWithDetails& p) { return u"PatientWithDetails(id: "_qs + idText(p.patient.id) + u')'; }
// Unwraps the optional and picks the overload for its content, so an absent prescription prints as
// null.
template <typename T>
QString text(const std::optional<T>& v) {
    return v ? text(*v) : u"null"_qs;
}
// These two types are named by type and code, joined by a bar. As plain overloads they win over
// the template below, which takes the id.
QString itemText(const ServiceBlockItemDraft& d) { return d.type + u'|' + d.code; }
QString itemText(const HeilpraktikerCatalogEntry& e) { return e.type + u'|' + e.code; }
template <typename T>
QString itemText(const T& r) {
    return idText(r.id);
}
// Keeps the list's order: ids 3 and 7 give [3, 7], an empty list gives [].
template <typename T>
QString listText(const std::vector<T>& list) {
    QStringList parts;
    for (const T& x : list) parts << itemText(x);
    return u'[' + parts.join(u", "_qs) + u']';
}

// Compares field by field for operator==. A field left out here could change without two states
// being seen as different.
bool sameImage(const PatientImage& a, const PatientImage& b) {
    return a.id == b.id && a.officeId == b.officeId && a.patientId == b.patientId && a.createdAt == b.createdAt &&
           a.title == b.title && a.note == b.note && a.imagePath == b.imagePath && a.imageUrl == b.imageUrl &&
           a.mediaType == b.mediaType && a.deleted == b.deleted;
}
bool sameBlock(const HeilpraktikerServiceBlock& a, const HeilpraktikerServiceBlock& b) {
    return a.id == b.id && a.name == b.name && a.officeId == b.officeId && a.deleted == b.deleted;
}
// The four-iterator form of std::equal also compares lengths, so lists of different size are
// unequal and neither is read past its end. Order counts: 1, 2 differs from 2, 1.
template <typename T, typename Eq>
bool sameList(const std::vector<T>& a, const std::vector<T>& b, Eq eq) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), eq);
}

}  // namespace

// An absent entry in the changes keeps the present value, while a present but empty list clears
// the old one. The changes are taken by value, so their lists can be moved into the copy.
AppointmentDetailState AppointmentDetailState::copyWith(AppointmentDetailStateChanges c) const {
    AppointmentDetailState s = *this;
    if (c.appointment) s.m_appointment = std::move(*c.appointment);
    // The prescription and the patient may themselves be absent, so a plain optional could not
    // tell keeping from clearing. These entries therefore work out the new value from the present
    // one through apply.
    s.m_observedAppointment = c.observedAppointment.apply(m_observedAppointment);
    s.m_prescription = c.prescription.apply(m_prescription);
    s.m_patientWithDetails = c.patientWithDetails.apply(m_patientWithDetails);
    if (c.painAreas) s.m_painAreas = std::move(*c.painAreas);
    if (c.complaints) s.m_complaints = std::move(*c.complaints);
    if (c.patientImages) s.m_patientImages = std::move(*c.patientImages);
    if (c.signatures) s.m_signatures = std::move(*c.signatures);
    if (c.officeDocuments) s.m_officeDocuments = std::move(*c.officeDocuments);
    if (c.availableTreatments) s.m_availableTreatments = std::move(*c.availableTreatments);
    if (c.rooms) s.m_rooms = std::move(*c.rooms);
    if (c.roomManagementEnabled) s.m_roomManagementEnabled = *c.roomManagementEnabled;
    if (c.homeVisitsEnabled) s.m_homeVisitsEnabled = *c.homeVisitsEnabled;
    if (c.isImagesLoading) s.m_isImagesLoading = *c.isImagesLoading;
    if (c.heilpraktikerItems) s.m_heilpraktikerItems = std::move(*c.heilpraktikerItems);
    if (c.heilpraktikerCatalog) s.m_heilpraktikerCatalog = std::move(*c.heilpraktikerCatalog);
    if (c.serviceBlocks) s.m_serviceBlocks = std::move(*c.serviceBlocks);
    return s;
}

// Images and service blocks go through the helpers above, the other fields through their own
// operator==.
bool operator==(const AppointmentDetailState& a, const AppointmentDetailState& b) {
    return a.m_appointment == b.m_appointment && a.m_observedAppointment == b.m_observedAppointment &&
           a.m_prescription == b.m_prescription && a.m_patientWithDetails == b.m_patientWithDetails &&
           a.m_painAreas == b.m_painAreas && a.m_complaints == b.m_complaints &&
           sameList(a.m_patientImages, b.m_patientImages, sameImage) && a.m_signatures == b.m_signatures &&
           a.m_officeDocuments == b.m_officeDocuments && a.m_availableTreatments == b.m_availableTreatments &&
           a.m_rooms == b.m_rooms && a.m_roomManagementEnabled == b.m_roomManagementEnabled &&
           a.m_homeVisitsEnabled == b.m_homeVisitsEnabled && a.m_isImagesLoading == b.m_isImagesLoading &&
           a.m_heilpraktikerItems == b.m_heilpraktikerItems && a.m_heilpraktikerCatalog == b.m_heilpraktikerCatalog &&
           sameList(a.m_serviceBlocks, b.m_serviceBlocks, sameBlock);
}

// Also the input of hash(), so anything added here must read the same for equal states. An image
// whose title alone changed keeps its text and hash, yet operator== tells the two states apart.
QString AppointmentDetailState::toString() const {
    QStringList f;
    f << u"appointment: "_qs + text(m_appointment) << u"observedAppointment: "_qs + text(m_observedAppointment)
      << u"prescription: "_qs + text(m_prescription) << u"patientWithDetails: "_qs + text(m_patientWithDetails)
      << u"painAreas: "_qs + listText(m_painAreas) << u"complaints: "_qs + listText(m_complaints)
      << u"patientImages: "_qs + listText(m_patientImages) << u"signatures: "_qs + listText(m_signatures)
      << u"officeDocuments: "_qs + listText(m_officeDocuments)
      << u"availableTreatments: "_qs + listText(m_availableTreatments) << u"rooms: "_qs + listText(m_rooms)
      << u"roomManagementEnabled: "_qs + text(m_roomManagementEnabled)
      << u"homeVisitsEnabled: "_qs + text(m_homeVisitsEnabled) << u"isImagesLoading: "_qs + text(m_isImagesLoading)
      << u"heilpraktikerItems: "_qs + listText(m_heilpraktikerItems)
      << u"heilpraktikerCatalog: "_qs + listText(m_heilpraktikerCatalog)
      << u"serviceBlocks: "_qs + listText(m_serviceBlocks);
    return u"AppointmentDetailState("_qs + f.join(u", "_qs) + u')';
}

// The text form names the type and every field in order; lists are hashed by their elements' ids.
std::size_t AppointmentDetailState::hash() const { return qHash(toString()); }

}  // namespace halvex
