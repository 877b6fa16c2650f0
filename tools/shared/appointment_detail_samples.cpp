#include "appointment_detail_samples.h"

#include "complaint_samples.h"
#include "core/clock.h"
#include "patient_samples.h"

#include <QTime>

namespace halvex::samples {

namespace {

constexpr qint64 kHour = qint64(3600) * 1000000;

Timestamp hourFromNow(double hours) {
    const QDateTime now = Clock::now().toQDateTime().toLocalTime();
    const QDateTime top(now.date(), QTime(now.time().hour(), 0));
    return Timestamp::fromQDateTime(top).addMicros(qint64(hours * double(kHour)));
}
Timestamp daysFromNow(int days, int hour, int minute = 0) {
    return Timestamp::localFromParts(Clock::now().toQDateTime().toLocalTime().date().addDays(days), QTime(hour, minute));
}

Treatment treatment(qint64 id, const QString& name, const QString& shortName, const QString& therapy = u"physiotherapie"_qs) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = name, t.shortName = shortName, t.therapyType = therapy;
    return t;
}

Appointment row(qint64 id, const Timestamp& start, const QString& status, qint64 patientId, std::optional<qint64> prescription) {
    Appointment a;
    a.id = id, a.officeId = 1, a.patientId = patientId, a.therapistId = 1, a.prescriptionId = prescription;
    a.start = start, a.end = start.addMicros(kHour / 2);
    a.status = status;
    a.type = u"physiotherapie"_qs;
    return a;
}

struct Sample {
    AppointmentWithDetails opened;
    std::optional<PrescriptionWithDetails> prescription;
    std::vector<AppointmentWithDetails> day;
    PatientWithDetails patient;
};

Sample build(const QString& kind, std::optional<qint64> wanted) {
    const auto therapists = sampleTherapists();
    Therapist eva = therapists[0];
    eva.gender = u"female"_qs;
    if (kind == u"heilpraktiker") eva.roles = u"heilpraktiker,physiotherapist"_qs;
    PatientWithDetails patient = samplePatients(Clock::now().toQDateTime().toLocalTime().date())[0];
    patient.patient.gender = u"female"_qs;
    patient.patient.insuranceType = kind == u"heilpraktiker" ? u"private"_qs : u"law"_qs;
    if (kind == u"deleted") patient.patient.deleted = true;
    const qint64 pid = patient.patient.id.value_or(100);
    const auto kg = treatment(11, u"Krankengymnastik"_qs, u"KG"_qs);
    const auto wt = treatment(13, u"Wärmetherapie"_qs, u"WT"_qs);

    Sample s;
    s.patient = patient;
    const bool orphan = kind == u"orphan";
    const bool withPrescription = kind != u"none" && kind != u"blocker" && kind != u"heilpraktiker";
    std::vector<Appointment> rows;
    qint64 openedId = 704;
    // "firstVisit": a new prescription whose first appointment is the shown one.
    const bool firstVisit = kind == u"firstVisit";
    if (withPrescription && !orphan) {
        if (!firstVisit) {
            rows.push_back(row(701, daysFromNow(-14, 8, 30), u"completed"_qs, pid, 500));
            rows.back().report = u"Befundaufnahme, Schmerz 6/10 bei Rumpfbeuge. Mobilisation LWS, Hausaufgaben erklärt."_qs;
            rows.push_back(row(702, daysFromNow(-9, 9), u"completed"_qs, pid, 500));
            rows.back().report = u"Beweglichkeit deutlich besser, Schmerz 4/10."_qs;
            rows.push_back(row(703, daysFromNow(-4, 11), u"completed"_qs, pid, 500));
        }
        rows.push_back(row(704, hourFromNow(1), u"planned"_qs, pid, 500));
        rows.push_back(row(705, daysFromNow(3, 10), u"planned"_qs, pid, 500));
        rows.push_back(row(706, daysFromNow(8, 10), u"planned"_qs, pid, 500));
        Appointment& o = rows[firstVisit ? 0 : 3];
        if (kind == u"pastPlanned") o.start = hourFromNow(-3), o.end = hourFromNow(-2.5);
        if (kind == u"requested") o.status = u"requested"_qs;
        if (kind == u"canceled") o.status = u"canceledLate"_qs, o.statusReason = u"Kurzfristig krank gemeldet"_qs;
        if (kind == u"invoiced") o.status = u"didNotShowUp"_qs;
        o.note = kind == u"planned" ? std::optional(u"Bringt das MRT der LWS mit."_qs) : std::nullopt;
        PrescriptionWithDetails p;
        p.prescription.id = 500, p.prescription.officeId = 1, p.prescription.patientId = pid;
        p.prescription.date = Timestamp::localMidnight(daysFromNow(-20, 0).toQDateTime().date());
        p.prescription.numberOfAppointments = 6;
        p.prescription.diagnosis = u"Lumbalgie, Bewegungseinschränkung LWS"_qs;
        p.prescription.insuredType = u"law"_qs;
        p.prescription.insuranceCompany = u"AOK Bayern"_qs;
        p.prescription.doctor = u"Dr. med. Andreas Huber"_qs;
        p.prescription.therapyType = u"physiotherapie"_qs;
        p.prescription.formType = u"statutory"_qs;
        p.prescription.scanImageUrl = u"https://example.invalid/scan.jpg"_qs;
        const Patient& pp = patient.patient;
        p.prescription.firstName = pp.firstName, p.prescription.lastName = pp.lastName, p.prescription.birthDate = pp.birthDate;
        p.prescription.patientStreet = pp.street, p.prescription.patientHouseNumber = pp.houseNumber;
        p.prescription.patientZipCode = pp.zip, p.prescription.patientCity = pp.city;
        p.prescription.officeName = u"Hausarztpraxis am Sendlinger Tor"_qs, p.prescription.officeStreet = u"Sonnenstraße"_qs;
        p.prescription.officeHouseNumber = u"12"_qs, p.prescription.officeZipCode = u"80331"_qs;
        p.prescription.officeCity = u"München"_qs, p.prescription.officePhone = u"089 2603311"_qs;
        p.prescription.doctorBsnr = u"631234500"_qs, p.prescription.doctorLanr = u"123456701"_qs;
        p.prescription.icd10Code = u"M54.5"_qs, p.prescription.coPaymentStatus = u"required"_qs;
        p.prescription.anamnesisCompletedAt = p.prescription.date;
        p.appointments = rows;
        p.treatments = {kg, wt};
        p.treatmentCounts = {{11, 6}, {13, 6}};
        s.prescription = p;
    } else if (orphan) {
        rows.push_back(row(801, daysFromNow(-10, 9), u"completed"_qs, pid, 900));
        rows.push_back(row(802, daysFromNow(-6, 9), u"canceledByPatient"_qs, pid, 900));
        rows.push_back(row(803, daysFromNow(-3, 14), u"planned"_qs, pid, 900));
        rows.push_back(row(804, daysFromNow(-1, 15), u"planned"_qs, pid, 900));
        rows.back().deleted = true;
        rows.push_back(row(805, hourFromNow(1), u"planned"_qs, pid, 900));
        openedId = 805;
        PrescriptionWithDetails p;
        p.prescription.id = 900, p.prescription.officeId = 1, p.prescription.patientId = pid;
        p.prescription.type = u"orphan"_qs;
        p.appointments = rows;
        s.prescription = p;
    } else {
        rows.push_back(row(704, hourFromNow(1), u"planned"_qs, pid, std::nullopt));
        if (kind == u"heilpraktiker") rows.back().type = u"heilpraktiker"_qs;
        if (kind == u"blocker") rows.back().blocker = true;
    }
    if (wanted) openedId = *wanted;

    // The therapist's day: another patient before and after the appointment.
    Patient other = samplePatients(Clock::now().toQDateTime().toLocalTime().date())[1].patient;
    const auto detail = [&](const Appointment& a, const Patient& p) {
        AppointmentWithDetails d;
        d.appointment = a;
        d.patient = p;
        d.therapist = eva;
        d.treatments = {kg, wt};
        if (a.blocker) d.patient = Patient{};
        return d;
    };
    const Appointment* openedRow = nullptr;
    for (const Appointment& a : rows)
        if (a.id == openedId) openedRow = &a;
    Appointment before = row(601, hourFromNow(-1), u"completed"_qs, *other.id, std::nullopt);
    Appointment after = row(602, hourFromNow(2.5), u"planned"_qs, *other.id, std::nullopt);
    if (openedId == 601) s.opened = detail(before, other);
    else if (openedId == 602) s.opened = detail(after, other);
    else s.opened = detail(openedRow ? *openedRow : rows.back(), patient.patient);
    if (kind == u"planned" || kind == u"pastPlanned" || kind == u"requested") {
        std::vector<AppointmentWithDetails> day{detail(before, other), detail(rows[std::min<std::size_t>(3, rows.size() - 1)], patient.patient),
                                                detail(after, other)};
        std::stable_sort(day.begin(), day.end(), [](const auto& a, const auto& b) { return a.appointment.start < b.appointment.start; });
        s.day = day;
    }
    if (!s.opened.appointment.prescriptionId) s.prescription.reset();
    if (kind == u"requested") s.opened.appointment.status = u"requested"_qs;
    s.opened.prescriptionIncomplete = false;
    return s;
}

}  // namespace

AppointmentWithDetails sampleDetailAppointment(const QString& kind, std::optional<qint64> appointmentId) {
    return build(kind, appointmentId).opened;
}

void fillAppointmentDetailPage(AppointmentDetailPage& page, const QString& kind, std::optional<qint64> appointmentId) {
    Sample s = build(kind, appointmentId);
    AppLockState lock;
    lock.effectiveRole = UserRole::admin;
    lock.activeAccessType = s.day.empty() ? ActiveAccessType::authenticatedUser : ActiveAccessType::therapist;
    if (!s.day.empty()) lock.activeTherapistId = 1;
    auto lockStates = Stream<AppLockState>::replaying();
    lockStates.add(lock);
    auto vm = std::make_unique<AppointmentDetailViewModel>(s.opened, AppointmentDetailViewModel::Dependencies{.lockStates = lockStates});
    const bool hasPatient = !s.opened.appointment.blocker;
    AppointmentDetailStateChanges c;
    c.prescription = s.prescription;
    if (hasPatient && s.opened.patient.id == s.patient.patient.id) c.patientWithDetails = s.patient;
    else if (hasPatient) c.patientWithDetails = PatientWithDetails{.patient = s.opened.patient};
    if (hasPatient) c.complaints = sampleComplaints(s.opened.patient.id.value_or(0));
    c.rooms = std::vector<Room>{Room{.id = 1, .name = u"Raum 1"_qs, .officeId = 1}, Room{.id = 2, .name = u"Gerätefläche"_qs, .officeId = 1}};
    c.roomManagementEnabled = true;
    c.homeVisitsEnabled = true;
    c.availableTreatments = std::vector<Treatment>{treatment(11, u"Krankengymnastik"_qs, u"KG"_qs),
                                                   treatment(12, u"Manuelle Lymphdrainage 45 Min."_qs, u"MLD45"_qs),
                                                   treatment(13, u"Wärmetherapie"_qs, u"WT"_qs)};
    if (kind == u"images" || kind == u"uploading") {
        std::vector<PatientImage> images;
        // Photos and videos only: the page's feed leaves the patient's documents out.
        const char16_t* titles[] = {u"Haltung seitlich", u"Kniebeuge", u"Gangbild", u""};
        for (int i = 0; i < 4; ++i) {
            PatientImage m;
            m.id = 90 + i, m.officeId = 1, m.patientId = s.opened.patient.id.value_or(0);
            m.title = QString::fromUtf16(titles[i]);
            m.mediaType = i == 1 || i == 2 ? u"video"_qs : u"image"_qs;
            m.imagePath = i == 1 ? u"kniebeuge.mp4"_qs : i == 2 ? u"gangbild.mp4"_qs : u"haltung.jpg"_qs;
            images.push_back(m);
        }
        c.patientImages = images;
    }
    if (s.patient.patient.id && hasPatient) {
        PatientSignature anamnesis;
        anamnesis.id = 31, anamnesis.officeId = 1, anamnesis.patientId = *s.patient.patient.id;
        anamnesis.documentType = u"anamnese"_qs;
        anamnesis.proposedData = Json{{"beruf", "Bürokauffrau"}, {"sport", "Yoga, zweimal die Woche"}};
        anamnesis.signedAt = daysFromNow(-20, 9);
        anamnesis.createdAt = anamnesis.signedAt;
        c.signatures = std::vector<PatientSignature>{anamnesis};
    }
    if (kind == u"heilpraktiker") {
        // A Heilpraktiker's fee items with a part of the catalogue and two service blocks.
        c.heilpraktikerItems = std::vector<ServiceBlockItemDraft>{
            {.id = 501, .type = u"GebüH"_qs, .code = u"1"_qs, .name = u"Eingehende Anamnese"_qs, .priceCents = 2050},
            {.id = 502, .type = u"GOÄ"_qs, .code = u"5"_qs, .name = u"Symptombezogene Untersuchung"_qs, .priceCents = 1250, .isAnalog = true},
            {.id = 503, .type = u"GebüH"_qs, .code = u"9.1"_qs, .name = u"Injektion, subkutan"_qs, .priceCents = 0}};
        c.heilpraktikerCatalog = std::vector<HeilpraktikerCatalogEntry>{
            {.type = u"GebüH"_qs, .code = u"1"_qs, .name = u"Eingehende Anamnese"_qs, .priceMinCents = 1200, .priceMaxCents = 2300},
            {.type = u"GebüH"_qs, .code = u"4"_qs, .name = u"Erhebung des Ganzkörperstatus"_qs, .priceMinCents = 1500, .priceMaxCents = 2800},
            {.type = u"GOÄ"_qs, .code = u"5"_qs, .name = u"Symptombezogene Untersuchung"_qs, .priceMinCents = 466, .priceMaxCents = 1072},
            {.type = u"GOÄ"_qs, .code = u"269"_qs, .name = u"Akupunktur"_qs, .priceMinCents = 1166, .priceMaxCents = 2681}};
        c.serviceBlocks = std::vector<HeilpraktikerServiceBlock>{{.id = 61, .name = u"Erstbehandlung"_qs, .officeId = 1},
                                                                 {.id = 62, .name = u"Akupunktur-Sitzung"_qs, .officeId = 1}};
    }
    vm->setState(vm->state().copyWith(std::move(c)));
    if (kind == u"heilpraktiker") {
        vm->heilpraktikerLoaded = true;
        vm->heilpraktikerLoadFailed = false;
    }
    vm->therapists = {sampleTherapists()[0], sampleTherapists()[1]};
    if (kind == u"heilpraktiker") vm->therapists[0].roles = u"heilpraktiker,physiotherapist"_qs;
    vm->isSingleTherapistPractice = false;
    vm->therapistDayAppointments = s.day;
    vm->isUploadingImage = kind == u"uploading";
    vm->prescriptionBilled = kind == u"billed";
    if (kind == u"invoiced") {
        Invoice invoice;
        invoice.id = 77, invoice.officeId = 1, invoice.patientId = s.opened.patient.id.value_or(0);
        invoice.type = u"no_show"_qs;
        vm->noShowInvoice = invoice;
    }
    if (s.prescription) {
        for (const Appointment& a : s.prescription->appointments) {
            AppointmentWithDetails d = s.opened;
            d.appointment = a;
            vm->prescriptionAppointments.push_back(d);
        }
        for (const auto& d : vm->prescriptionAppointments)
            if (d.appointment.start > s.opened.appointment.start && !d.appointment.wasCanceled() && !d.appointment.deleted) {
                vm->nextAppointment = d;
                break;
            }
    }
    // The prescription tab's own page sees the same appointments.
    page.prescriptionViewModelDependencies = [] { return PrescriptionDetailViewModel::Dependencies{}; };
    const auto appointments = vm->prescriptionAppointments;
    page.prescriptionViewModelPrepared = [appointments](PrescriptionDetailViewModel& p) {
        auto st = p.state();
        st.appointments.clear();
        st.canceledAppointments.clear();
        for (const auto& a : appointments) {
            if (a.appointment.deleted) continue;
            (a.appointment.wasCanceled() ? st.canceledAppointments : st.appointments).push_back(a);
        }
        p.setState(st);
    };
    page.open(std::move(vm));
    page.refresh();
}

}  // namespace halvex::samples
