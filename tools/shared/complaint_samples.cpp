/*
 * Turns short strokes in body-drawing coordinates into stored complaints and into a half-filled
 * create form. Points run through the stroke helpers into the drawing JSON of a complaint, with an
 * empty entry marking where the pen lifts. Both pages get a view model with default-constructed
 * dependencies, which is prepared first and then handed over. The list page receives its state in
 * one piece, while the form is filled by a series of view model calls.
 */
#include "complaint_samples.h"

#include "core/clock.h"
#include "patient_samples.h"
#include "ui/office/screens/patients/detail/complaints/complaints_view_model.h"
#include "ui/office/screens/patients/detail/complaints/create_complaint_view_model.h"
#include "ui/office/screens/patients/detail/shared/body_geometry.h"

namespace halvex::samples {

namespace {

// A stroke from a to b in steps of about 0.01, as a pointer drawing it would report.
BodyPoints line(QPointF a, QPointF b) {
    // The length sets the number of steps: from (0.35, 0.2) to (0.4, 0.24) it is about 0.064, so 6
    // steps and 7 points, both ends included. The minimum of 1 keeps the division below valid when
    // a equals b.
    BodyPoints out;
    const QPointF d = b - a;
    const int steps = std::max(1, int(std::hypot(d.x(), d.y()) / 0.01));
    for (int i = 0; i <= steps; ++i) out.emplace_back(a + d * (double(i) / steps));
    return out;
}

BodyPoints joined(std::initializer_list<BodyPoints> strokes) {
    BodyPoints out;
    for (const BodyPoints& s : strokes) {
        // The gap goes in before the second and later strokes; without it the end of one stroke
        // would run on into the start of the next.
        if (!out.empty()) out.emplace_back(std::nullopt);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

Complaint complaint(qint64 id, qint64 patientId, QString description, QString duration, std::optional<qint64> level,
                    QStringList characters, BodyPoints points, bool completed = false) {
    Complaint c;
    c.id = id;
    c.patientId = patientId;
    c.officeId = 1;
    c.description = std::move(description);
    c.complaintDuration = std::move(duration);
    c.painLevel = level;
    c.painCharacter = std::move(characters);
    c.data = complaintDrawingJson(points);
    c.isCompleted = completed;
    // Dates the complaint id days back, so complaint 3 is three days old and higher ids are older.
    // The qint64 cast keeps the microseconds of a day, 86,400,000,000, from overflowing a 32-bit
    // int.
    c.createdAt = Clock::now().addMicros(-qint64(86400) * 1000000 * id);
    return c;
}

}  // namespace

std::vector<Complaint> sampleComplaints(qint64 patientId) {
    return {
        complaint(1, patientId, u"Rückenschmerzen"_qs, u"1–4 Wochen"_qs, 6, {u"stechend"_qs, u"ziehend"_qs},
                  joined({line({0.68, 0.43}, {0.82, 0.43}), line({0.69, 0.46}, {0.81, 0.46})})),
        complaint(2, patientId, u"Ischias links"_qs, u"3–12 Monate"_qs, 8, {u"brennend"_qs},
                  line({0.75, 0.36}, {0.72, 0.62})),
        complaint(3, patientId, u"Knie rechts"_qs, QString(), 4, {u"dumpf"_qs},
                  joined({line({0.2, 0.72}, {0.25, 0.735}), line({0.2, 0.74}, {0.25, 0.755})})),
        complaint(4, patientId, u"Schulter links"_qs, u"1–3 Monate"_qs, 3, {}, line({0.35, 0.2}, {0.4, 0.24}), true),
    };
}

void fillComplaintsPage(ComplaintsPage& page, const QString& kind) {
    const QDate today = Clock::now().toLocal().date();
    PatientWithDetails p = samplePatients(today).front();
    auto therapists = sampleTherapists();
    p.therapist = therapists[0];
    p.patient.therapistId = therapists[0].id;
    auto vm = std::make_unique<ComplaintsViewModel>(*p.patient.id, ComplaintsViewModel::Dependencies{});
    // Changes a copy of the state and sets it back whole, before the view model moves into the
    // page.
    ComplaintsState s = vm->state();
    s.patient = p;
    if (kind != u"empty") s.complaints = sampleComplaints(*p.patient.id);
    vm->setState(std::move(s));
    page.open(std::move(vm));
}

void fillCreateComplaintPage(CreateComplaintPage& page) {
    auto vm = std::make_unique<CreateComplaintViewModel>(12, CreateComplaintViewModel::Dependencies{});
    vm->updateDuration(u"1–4 Wochen"_qs);
    vm->updatePainLevel(6);
    vm->togglePainCharacter(u"stechend"_qs);
    vm->togglePainCharacter(u"ziehend"_qs);
    for (const BodyPoints& stroke : {line({0.68, 0.43}, {0.82, 0.43}), line({0.75, 0.36}, {0.72, 0.62})}) {
        // Here the gap precedes the first stroke as well, unlike in joined.
        vm->addBodyPoint(std::nullopt);
        for (const auto& pt : stroke) vm->addBodyPoint(pt);
    }
    page.open(std::move(vm));
    // Typed once the form is shown, as a user would.
    page.viewModel()->description.setText(u"Schmerzen im unteren Rücken"_qs);
}

}  // namespace halvex::samples
