#pragma once

#include "core/stream.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/waitlist/waitlist_matching_service.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QDate>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// The waitlist page's state: the listed entries in their order, the patients and therapists they name
// and the ids of the entries for which a free slot exists now.
struct WaitlistState {
    Q_GADGET
    Q_PROPERTY(int entryCount READ entryCount)
public:
    std::vector<WaitlistEntry> entries;
    std::vector<Patient> patients;
    std::vector<Therapist> therapists;
    QSet<qint64> matchedEntryIds;

    int entryCount() const { return int(entries.size()); }
    QString toString() const;
    friend bool operator==(const WaitlistState&, const WaitlistState&) = default;
};

// The waitlist: lists the entries with their status, books an entry in its found slot or through the
// planner, opens the editor and deletes entries.
class WaitlistViewModel : public StateViewModel<WaitlistState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool booking READ booking NOTIFY bookingChanged)
public:
    using CreateAppointment = std::function<QCoro::Task<bool>(
        QPointer<QObject> context, std::optional<int> minutes, PrescriptionWithDetails prescription,
        PatientWithDetails patient, std::optional<qint64> therapistId, QDateTime start)>;
    using OpenPlanner =
        std::function<QCoro::Task<void>(PatientWithDetails patient, QPointer<QObject> context, PlannerEntryOptions options)>;
    struct Dependencies {
        Stream<std::vector<WaitlistEntry>> entries;
        Stream<std::vector<Patient>> patients;
        Stream<std::vector<Therapist>> therapists;
        Stream<QSet<qint64>> matches;
        Stream<std::vector<PatientWithDetails>> patientsWithDetails;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<Invoice>> invoices;
        std::function<QCoro::Task<std::optional<WaitlistMatch>>(WaitlistEntry)> findFirstMatch;
        // The "Termin erstellen?" question with the message; true on confirm.
        std::function<QCoro::Task<bool>(QPointer<QObject> context, QString message)> confirmBooking;
        // The "Warteeintrag löschen" question; true on confirm.
        std::function<QCoro::Task<bool>(QPointer<QObject> context)> confirmDelete;
        OpenPlanner openPlanner;
        CreateAppointment createAppointment;
        // Removes a booked entry at the backend and locally, with its toast.
        std::function<QCoro::Task<void>(std::optional<qint64> entryId)> deleteAfterBooking;
        // The soft delete through the sync engine (true when the backend marked the row) and the
        // removal of the local row.
        std::function<QCoro::Task<bool>(qint64 entryId)> softDelete;
        std::function<QCoro::Task<void>(qint64 entryId)> removeLocal;
        ToastService* toast = nullptr;
        // The local calendar date, read anew at every use.
        std::function<QDate()> today;
    };
    static Dependencies registryDependencies();

    explicit WaitlistViewModel(QObject* parent = nullptr);
    WaitlistViewModel(Dependencies deps, QObject* parent = nullptr);

    bool isMatched(std::optional<qint64> entryId) const;
    std::optional<Therapist> therapistById(std::optional<qint64> id) const;
    std::optional<Patient> patientById(qint64 id) const;

    // The rows as the table shows them, in the order of the entries: entryId, patient, imagePath,
    // matchedDot, availability, statusLabel, statusColor, statusTooltip.
    Q_INVOKABLE QVariantList rows() const;

    // The booking flow of one entry: the found slot after a question, else the planner. One flow at a
    // time; a tap while one runs does nothing.
    QCoro::Task<void> openTerminplaner(WaitlistEntry entry, QPointer<QObject> context);
    Q_INVOKABLE void book(qint64 entryId);
    // The delete question, then deleteEntry.
    Q_INVOKABLE void askDelete(qint64 entryId);
    QCoro::Task<void> deleteEntry(qint64 entryId);
    // The editor of an entry, the picker for a new one.
    Q_INVOKABLE void editEntry(qint64 entryId);
    Q_INVOKABLE void createEntry();

    bool booking() const { return m_booking; }

Q_SIGNALS:
    void bookingChanged();

private:
    QCoro::Task<void> runBooking(WaitlistEntry entry, QPointer<QObject> context);
    QCoro::Task<void> openFinder(WaitlistEntry entry, QPointer<QObject> context);
    QCoro::Task<void> confirmAndCreate(WaitlistEntry entry, WaitlistMatch match, QPointer<QObject> context);
    QCoro::Task<std::optional<PatientWithDetails>> loadPatient(qint64 patientId);
    QCoro::Task<std::optional<PrescriptionWithDetails>> activePrescriptionFor(qint64 patientId);
    std::optional<WaitlistEntry> entryById(qint64 id) const;
    QDate today() const;
    void setBooking(bool booking);

    Dependencies m_deps;
    bool m_booking = false;
};

}  // namespace halvex
