// The page rules of the prescription detail screen as tables: the status pill, the five positions of the
// action bar, the badge counts and the therapists of the header.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_rules.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using In = PrescriptionPageInput;
using A = PrescriptionAction;

In stored(In in = {}) {
    in.stored = true;
    return in;
}

TEST(PrescriptionStatusPillTest, TheFirstMatchingRowGivesLabelColourAndIcon) {
    const InvoiceStatusInfo waiting{u"Warten auf Geldeingang"_qs, kPrescriptionTeal, 7};
    struct Case {
        const char* name;
        In in;
        QString label;
        quint32 color;
        int icon;
        bool opensInvoice = false;
    };
    In orphan = stored();
    orphan.orphan = true, orphan.invoiceStatus = waiting, orphan.showsBillable = true;
    In invoice = stored();
    invoice.invoiceStatus = waiting, invoice.invoiceHasId = true, invoice.openAppointmentsReminded = true;
    In invoiceWithoutId = stored();
    invoiceWithoutId.invoiceStatus = waiting;
    In reminded = stored();
    reminded.openAppointmentsReminded = true, reminded.showsBillable = true;
    In billable = stored();
    billable.showsBillable = true, billable.lifecycleStatus = PrescriptionStatus::future;
    In future = stored();
    future.lifecycleStatus = PrescriptionStatus::future;
    In open = stored();
    open.lifecycleStatus = PrescriptionStatus::openAppointments;
    In current = stored();
    current.lifecycleStatus = PrescriptionStatus::current;
    const Case cases[] = {
        {"orphan before everything", orphan, u"Ohne Rezept"_qs, kPrescriptionTeal, prescription_icons::eventBusy},
        {"invoice opens it", invoice, u"Warten auf Geldeingang"_qs, kPrescriptionTeal, 7, true},
        {"invoice without id", invoiceWithoutId, u"Warten auf Geldeingang"_qs, kPrescriptionTeal, 7, false},
        {"reminder", reminded, u"Offene Termine erinnert"_qs, kPrescriptionTeal, prescription_icons::mail},
        {"billable before lifecycle", billable, u"Abrechenbar"_qs, kPrescriptionTeal, prescription_icons::receipt},
        {"future", future, u"Zukünftig"_qs, kPrescriptionGreen, 0},
        {"open appointments", open, u"Offene Termine"_qs, kPrescriptionGreen, 0},
        {"current", current, u"Aktiv"_qs, kPrescriptionGreen, 0},
        {"no status", stored(), u"Aktiv"_qs, kPrescriptionGreen, 0},
    };
    for (const Case& c : cases) {
        const auto pill = prescriptionStatusPill(c.in);
        ASSERT_TRUE(pill) << c.name;
        EXPECT_EQ(pill->label, c.label) << c.name;
        EXPECT_EQ(pill->color, c.color) << c.name;
        EXPECT_EQ(pill->icon, c.icon) << c.name;
        EXPECT_EQ(pill->opensInvoice, c.opensInvoice) << c.name;
        EXPECT_EQ(pill->tooltip, prescriptionStatusPillTooltip(c.label)) << c.name;
    }
    EXPECT_FALSE(prescriptionStatusPill(In{}));
}

TEST(PrescriptionStatusPillTest, TooltipsComeFromTheBillingRulesFirst) {
    EXPECT_EQ(prescriptionStatusPillTooltip(u"Abgerechnet"_qs), invoiceStatusTooltip(u"Abgerechnet"_qs));
    EXPECT_EQ(prescriptionStatusPillTooltip(u"Abgerechnet"_qs), u"Die Rechnung zu diesem Rezept wurde bezahlt."_qs);
    EXPECT_EQ(prescriptionStatusPillTooltip(u"Ohne Rezept"_qs), u"Termine ohne hinterlegtes Rezept."_qs);
    EXPECT_EQ(prescriptionStatusPillTooltip(u"Aktiv"_qs),
              u"Das aktuelle Rezept des Patienten — neue Termine werden diesem Rezept zugeordnet."_qs);
    EXPECT_EQ(prescriptionStatusPillTooltip(u"Zukünftig"_qs),
              u"Noch nicht aktiv — zuerst wird ein älteres Rezept desselben Typs fertig verplant. Danach rückt dieses Rezept nach."_qs);
    EXPECT_FALSE(prescriptionStatusPillTooltip(u"Unbekannt"_qs));
}

// The bar as "label" per position ("" for an empty one, "label (aus)" for a disabled one).
std::array<QString, 5> barOf(const In& in) {
    std::array<QString, 5> out;
    const auto bar = prescriptionActionBar(in);
    for (int i = 0; i < 5; ++i)
        if (bar[i]) out[i] = bar[i]->label + (bar[i]->enabled ? QString() : u" (aus)"_qs);
    return out;
}

TEST(PrescriptionActionBarTest, EveryRowOfTheBar) {
    In fresh;
    fresh.editing = true;
    In freshFromBooking = fresh;
    freshFromBooking.bookingFallback = true;
    In freshSaving = fresh;
    freshSaving.isSaving = true, freshSaving.hasSavedScan = false;
    In reading = stored();
    reading.printable = true, reading.cancelable = true, reading.billable = true, reading.invoiceHasId = true,
    reading.hasSavedScan = true;
    In printing = reading;
    printing.isPrintingAppointments = true;
    In invoiceOnly = stored();
    invoiceOnly.invoiceHasId = true;
    In downloading = invoiceOnly;
    downloading.isDownloadingInvoice = true;
    In editing = stored();
    editing.editing = true, editing.printable = true, editing.cancelable = true, editing.billable = true,
    editing.hasSavedScan = true;
    In orphanAll = stored();
    orphanAll.orphan = true, orphanAll.billable = true, orphanAll.cancelable = true, orphanAll.printable = true;
    In orphanCancel = stored();
    orphanCancel.orphan = true, orphanCancel.cancelable = true, orphanCancel.printable = true;
    In orphanPrint = stored();
    orphanPrint.orphan = true, orphanPrint.printable = true;
    In orphanPrinting = orphanPrint;
    orphanPrinting.isPrintingAppointments = true;
    In orphanEmpty = stored();
    orphanEmpty.orphan = true;
    In reports = reading;
    reports.activeTab = 1;
    In notesEditing = editing;
    notesEditing.activeTab = 2;
    In bookingStored = stored();
    bookingStored.bookingFallback = true;

    struct Case {
        const char* name;
        In in;
        std::array<QString, 5> bar;
    };
    const Case cases[] = {
        {"new", fresh, {"", "", "", "Scannen", "Speichern"}},
        {"new from booking", freshFromBooking, {"", "", "Termin ohne Rezept", "Scannen", "Speichern"}},
        {"new while saving", freshSaving, {"", "", "", "Scannen", "Speichern (aus)"}},
        {"reading, everything", reading,
         {"Termine drucken", "Rezeptscan senden", "Termine absagen", "Abrechenbar setzen", "Bearbeiten"}},
        {"reading, printing", printing,
         {"Termine drucken (aus)", "Rezeptscan senden", "Termine absagen", "Abrechenbar setzen", "Bearbeiten"}},
        {"reading, invoice", invoiceOnly, {"", "", "", "Rechnung herunterladen", "Bearbeiten"}},
        {"reading, downloading", downloading, {"", "", "", "Wird heruntergeladen … (aus)", "Bearbeiten"}},
        {"editing", editing, {"", "Rezeptscan senden", "Abbrechen", "Scannen", "Speichern"}},
        {"orphan, everything", orphanAll, {"Termine drucken", "", "", "Termine absagen", "Abrechenbar setzen"}},
        {"orphan, cancelable", orphanCancel, {"Termine drucken", "", "", "", "Termine absagen"}},
        {"orphan, print only", orphanPrint, {"", "", "", "", "Termine drucken"}},
        {"orphan, printing", orphanPrinting, {"", "", "", "", "Termine drucken (aus)"}},
        {"orphan, nothing", orphanEmpty, {"", "", "", "", ""}},
        {"reports tab", reports, {"", "Rezeptscan senden", "", "", ""}},
        {"notes tab while editing", notesEditing, {"", "Rezeptscan senden", "", "", ""}},
        {"stored ignores the booking", bookingStored, {"", "", "", "", "Bearbeiten"}},
    };
    for (const Case& c : cases) EXPECT_EQ(barOf(c.in), c.bar) << c.name;

    // The actions behind the labels and the main button's icon.
    const auto bar = prescriptionActionBar(reading);
    EXPECT_EQ(bar[0]->action, A::printAppointments);
    EXPECT_EQ(bar[1]->action, A::sendScan);
    EXPECT_EQ(bar[2]->action, A::cancelAppointments);
    EXPECT_EQ(bar[3]->action, A::markAsBillable);
    EXPECT_EQ(bar[4]->action, A::edit);
    EXPECT_EQ(prescriptionActionBar(fresh)[4]->icon, prescription_icons::save);
    EXPECT_EQ(prescriptionActionBar(freshFromBooking)[2]->action, A::bookWithoutPrescription);
}

Timestamp at(int day, int hour) { return Timestamp::localFromParts(QDate(2026, 3, day), QTime(hour, 0)); }

Appointment appointment(qint64 id, int day, QStringView status = u"completed", QStringView report = u"gut") {
    Appointment a;
    a.id = id, a.patientId = 1, a.therapistId = 1, a.officeId = 1;
    a.start = at(day, 9), a.end = at(day, 10);
    a.status = status.toString();
    if (!report.isEmpty()) a.report = report.toString();
    return a;
}

TEST(PrescriptionBadgeTest, UnplannedUnitsPastPlannedAndMissingReports) {
    const Timestamp now = at(13, 12);
    struct Case {
        const char* name;
        PrescriptionBadgeInput in;
        int issues;
        int overview;
    };
    PrescriptionBadgeInput fiveOfSix{.stored = true, .numberOfAppointments = 6};
    for (int i = 1; i <= 5; ++i) fiveOfSix.appointments.push_back(appointment(i, i));
    PrescriptionBadgeInput pastPlannedNoReport{.stored = true, .numberOfAppointments = 1,
                                               .appointments = {appointment(1, 12, u"planned", u"")}};
    PrescriptionBadgeInput futurePlanned{.stored = true, .numberOfAppointments = 1,
                                         .appointments = {appointment(1, 20, u"planned", u"")}};
    PrescriptionBadgeInput completedBlank{.stored = true, .numberOfAppointments = 1,
                                          .appointments = {appointment(1, 12, u"completed", u"  ")}};
    PrescriptionBadgeInput manual = fiveOfSix;
    manual.manuallyBillable = true;
    PrescriptionBadgeInput orphan{.stored = true, .orphan = true, .numberOfAppointments = 3, .missingFieldCount = 4,
                                  .patientDiffCount = 1};
    PrescriptionBadgeInput more{.stored = true, .numberOfAppointments = 1,
                                .appointments = {appointment(1, 1), appointment(2, 2)}, .missingFieldCount = 2,
                                .patientDiffCount = 3};
    PrescriptionBadgeInput none{.stored = false, .numberOfAppointments = 6, .missingFieldCount = 5};
    const Case cases[] = {
        {"5 of 6", fiveOfSix, 1, 1},
        {"past planned without report counts twice", pastPlannedNoReport, 2, 2},
        {"future planned", futurePlanned, 0, 0},
        {"completed with a blank report", completedBlank, 1, 1},
        {"billable by hand has no unplanned units", manual, 0, 0},
        {"orphan: no units, no missing fields", orphan, 0, 1},
        {"more held than prescribed", more, 0, 5},
        {"not stored", none, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prescriptionAppointmentIssueCount(c.in, now), c.issues) << c.name;
        EXPECT_EQ(prescriptionOverviewBadgeCount(c.in, now), c.overview) << c.name;
    }
}

AppointmentWithDetails withTherapist(qint64 id, std::optional<qint64> therapistId, int day) {
    AppointmentWithDetails a;
    a.appointment = appointment(id, day);
    a.therapist.id = therapistId;
    a.therapist.firstName = u"T"_qs + QString::number(therapistId.value_or(0));
    return a;
}

TEST(PrescriptionBadgeTest, AllEndedAndTheHeadersTherapists) {
    const Timestamp now = at(13, 12);
    std::vector<AppointmentWithDetails> six;
    for (int i = 1; i <= 6; ++i) six.push_back(withTherapist(i, 1, i));
    EXPECT_TRUE(allPrescribedAppointmentsEnded(6, six, now));
    EXPECT_FALSE(allPrescribedAppointmentsEnded(7, six, now));
    EXPECT_FALSE(allPrescribedAppointmentsEnded(std::nullopt, six, now));
    six.back().appointment.end = at(13, 12);  // ends at the moment: not before it
    EXPECT_FALSE(allPrescribedAppointmentsEnded(6, six, now));

    const auto therapists = distinctPrescriptionTherapists(
        {withTherapist(1, 3, 1), withTherapist(2, std::nullopt, 2), withTherapist(3, 1, 3), withTherapist(4, 3, 4)},
        {withTherapist(5, 2, 5), withTherapist(6, 1, 6)});
    std::vector<qint64> ids;
    for (const Therapist& t : therapists) ids.push_back(*t.id);
    EXPECT_EQ(ids, (std::vector<qint64>{3, 1, 2}));
}

}  // namespace
}  // namespace halvex
