#include "appointment_samples.h"

#include "core/clock.h"
#include "data/entities/db/appointment_with_details.h"
#include "ui/shared/views/event/calendar_globals.h"

#include <QDateTime>
#include <QQmlEngine>

namespace halvex::tools {

QVariant SampleAppointments::make(const QVariantMap& f) const {
    const auto get = [&f](const char* key, const QVariant& fallback = {}) {
        const auto it = f.find(QString::fromLatin1(key));
        return it == f.end() ? fallback : it.value();
    };
    AppointmentWithDetails d;
    Appointment& a = d.appointment;
    a.id = get("id", 1).toLongLong();
    a.therapistId = get("therapistId", 11).toLongLong();
    a.officeId = 1;
    const QDateTime start = get("start", QDateTime::currentDateTime()).toDateTime();
    a.start = Timestamp::fromQDateTime(start).toLocal();
    a.end = Timestamp::fromQDateTime(start.addSecs(get("minutes", 30).toInt() * 60)).toLocal();
    a.status = get("status", u"planned"_qs).toString();
    a.blocker = get("blocker", false).toBool();
    a.homeVisit = get("homeVisit", false).toBool();
    if (f.contains(u"note"_qs)) a.note = get("note").toString();
    if (f.contains(u"report"_qs)) a.report = get("report").toString();
    if (f.contains(u"prescriptionId"_qs)) a.prescriptionId = get("prescriptionId").toLongLong();
    a.createdAt = Clock::now().addMicros(-qint64(get("createdMinutesAgo", 60 * 24 * 30).toInt()) * 60'000'000);
    d.therapist.id = a.therapistId;
    d.therapist.firstName = u"Sabine"_qs;
    d.therapist.lastName = u"Krüger"_qs;
    d.therapist.color = get("therapistColor", 0).toLongLong();
    if (get("sportTherapist", false).toBool()) d.therapist.roles = u"sport_therapist"_qs;
    if (a.blocker) {
        d.patient = blockerPlaceholderPatient();
    } else {
        a.patientId = 3;
        d.patient.id = 3;
        d.patient.firstName = get("firstName", u"Lena"_qs).toString();
        d.patient.lastName = get("lastName", u"Wagner"_qs).toString();
        d.patient.deleted = get("patientDeleted", false).toBool();
        if (f.contains(u"birthDate"_qs))
            d.patient.birthDate = Timestamp::localMidnight(get("birthDate").toDateTime().date());
        d.hasHeldMail = get("heldMail", false).toBool();
        d.isFirstAppointment = get("firstAppointment", false).toBool();
        d.isLastAppointment = get("lastAppointment", false).toBool();
        d.anamnesisMissing = get("anamnesisMissing", false).toBool();
        d.patientHasUnsignedDocuments = get("unsignedDocuments", false).toBool();
        d.prescriptionIncomplete = get("prescriptionIncomplete", false).toBool();
    }
    if (f.contains(u"room"_qs)) d.room = Room{.id = 5, .name = get("room").toString()};
    return QVariant::fromValue(d);
}

void SampleAppointments::setStatusBusy(qint64 appointmentId, bool busy) const {
    if (busy)
        markStatusBusy({appointmentId});
    else
        unmarkStatusBusy({appointmentId});
}

void SampleAppointments::setBilledPrescriptions(const QVariantList& ids) const {
    QSet<qint64> set;
    for (const QVariant& v : ids) set.insert(v.toLongLong());
    billedPrescriptionIds().set(set);
}

void SampleAppointments::setParallelModifier(bool held) const { parallelCreateModifierHeld().set(held); }

void SampleAppointments::setParallelHoverSlot(const QVariant& start, const QVariant& end, qint64 therapistId) const {
    if (!start.isValid() || start.isNull()) {
        parallelHoverSlot().set(std::nullopt);
        return;
    }
    parallelHoverSlot().set(ParallelHoverSlot{.start = Timestamp::fromQDateTime(start.toDateTime()),
                                              .end = Timestamp::fromQDateTime(end.toDateTime()),
                                              .therapistId = therapistId});
}

void registerAppointmentSamples() {
    qmlRegisterType<SampleAppointments>("HalvexSamples", 1, 0, "SampleAppointments");
}

}  // namespace halvex::tools
