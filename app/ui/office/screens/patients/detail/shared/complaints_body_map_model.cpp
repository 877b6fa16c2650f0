/*
 * Feeds a body map with the complaints of a patient, their joined stroke points and the texts for
 * a position on the figure. The data comes from one of two view models set as source, or straight
 * through the setters. A source is read once when set and again on each state change, and
 * `changed` goes out only if the patient or the list differs. The queries by position run on the
 * stored list and expect figure coordinates.
 */
#include "ui/office/screens/patients/detail/shared/complaints_body_map_model.h"

#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"
#include "ui/office/screens/patients/detail/shared/body_geometry.h"
#include "ui/office/screens/patients/detail/shared/body_widget.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <algorithm>

namespace halvex {

ComplaintsBodyMapModel::ComplaintsBodyMapModel(QObject* parent) : QObject(parent) {}

void ComplaintsBodyMapModel::setSource(QObject* source) {
    if (source == m_source) return;
    disconnect(m_sourceConnection);
    // A source of another type is kept and announced, but it leads to no connection and leaves the
    // complaints as they are.
    m_source = source;
    if (auto* vm = qobject_cast<StateViewModelBase*>(source))
        m_sourceConnection = connect(vm, &StateViewModelBase::stateChanged, this, &ComplaintsBodyMapModel::readSource);
    Q_EMIT sourceChanged();
    // The connection reports only later changes, so the present state has to be read here.
    readSource();
}

void ComplaintsBodyMapModel::readSource() {
    if (auto* detail = qobject_cast<AppointmentDetailViewModel*>(m_source.data())) {
        // The id is updated before the list. If both change, the first signal goes out while the
        // old complaints are still in place.
        if (detail->patientId() != m_patientId) {
            m_patientId = detail->patientId();
            Q_EMIT changed();
        }
        const auto list = detail->state().complaints();
        std::vector<Complaint> next(list.begin(), list.end());
        if (next != m_complaints) setComplaints(std::move(next));
        return;
    }
    auto* vm = qobject_cast<PatientDetailViewModel*>(m_source.data());
    if (!vm) return;
    if (vm->state().patientId() != m_patientId) {
        m_patientId = vm->state().patientId();
        Q_EMIT changed();
    }
    const auto list = vm->state().complaints();
    std::vector<Complaint> next(list.begin(), list.end());
    if (next != m_complaints) setComplaints(std::move(next));
}

void ComplaintsBodyMapModel::setComplaints(std::vector<Complaint> complaints) {
    m_complaints = std::move(complaints);
    // The points are rebuilt before the signal, so listeners find them matching the complaints.
    m_points = bodyPointsToVariant(combinedActivePoints(m_complaints));
    Q_EMIT changed();
}

void ComplaintsBodyMapModel::setPatientId(std::optional<qint64> id) {
    if (id == m_patientId) return;
    m_patientId = id;
    Q_EMIT changed();
}

void ComplaintsBodyMapModel::openComplaints(QObject* context) const {
    if (!m_patientId || !context) return;
    navigate(context, routeTo(ComplaintsRouteArgs{.patientId = *m_patientId}));
}

// A complaint without a drawing counts too, so this can be true while the map has no points.
bool ComplaintsBodyMapModel::hasActive() const {
    return std::any_of(m_complaints.begin(), m_complaints.end(), [](const Complaint& c) { return !c.isCompleted; });
}

QString ComplaintsBodyMapModel::summary() const {
    const int active = int(std::count_if(m_complaints.begin(), m_complaints.end(), [](const Complaint& c) { return !c.isCompleted; }));
    // Whatever is not active counts as completed: three complaints with one active give 1 and 2.
    return complaintsMapSummary(active, int(m_complaints.size()) - active);
}

qreal ComplaintsBodyMapModel::figureWidth() const { return kBodyMapWidth; }
qreal ComplaintsBodyMapModel::figureHeight() const { return kBodyMapHeight; }

// x and y are measured in a box of figureWidth by figureHeight, so a map shown at another size has
// to convert them first.
QStringList ComplaintsBodyMapModel::summariesAt(qreal x, qreal y) const {
    QStringList out;
    for (const Complaint& c : complaintsAt(m_complaints, QPointF(x, y))) out << complaintSummaryLine(c);
    return out;
}

QVariantMap ComplaintsBodyMapModel::dialogAt(qreal x, qreal y) const {
    const auto hits = complaintsAt(m_complaints, QPointF(x, y));
    // An empty map means that nothing was hit and there is no dialog to show.
    if (hits.empty()) return {};
    QVariantList entries;
    for (const Complaint& c : hits)
        entries << QVariantMap{{u"summary"_qs, complaintSummaryLine(c)}, {u"lines"_qs, complaintDetailLines(c)}};
    return {{u"title"_qs, hits.size() == 1 ? u"Beschwerde"_qs : u"Beschwerden an dieser Stelle"_qs},
            {u"entries"_qs, entries}};
}

}  // namespace halvex
