// The chart asked for in words, over plain lists with a fixed now: the check of the answer against the
// catalogue, and every kind of chart it computes.
#include "ui/office/screens/statistics/operations/statistics_custom_chart.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex::custom_chart_test {
namespace {

// Checks charts described as JSON in two stages. CustomChartSpec::fromJson first rejects, drops,
// clamps or replaces what the catalogue does not allow, then computeCustomChart turns the
// resulting spec into labelled, coloured values. The first test looks at the spec alone; the later
// ones fill a Data with records, set its range where the window matters and compare the entries in
// chart order. Dates are fixed or counted from kToday, and kNow stands in for the clock, so ages,
// windows and month labels come out the same on whatever day the tests run.
const QDate kToday(2026, 6, 17);  // a Wednesday
Timestamp at(const QDate& d, int hour = 10) { return Timestamp::localFromParts(d, QTime(hour, 0)); }
const Timestamp kNow = at(kToday, 12);

// Expects the JSON to be accepted. The check is not fatal: on a rejection the test is marked
// failed, the JSON is printed, and a default spec lets the remaining checks run.
CustomChartSpec spec(const Json& j) {
    const std::optional<CustomChartSpec> s = CustomChartSpec::fromJson(j);
    EXPECT_TRUE(s.has_value()) << j.dump();
    return s.value_or(CustomChartSpec{});
}

// Holds the input lists of one chart and builds records with just the fields the charts need. The
// ids count up from 1 within each list. The builders return a reference into a vector, so it must
// be used before the next record of that kind is added, as the vector may then move its elements.
struct Data {
    std::vector<Patient> patients;
    std::vector<AppointmentWithDetails> all, active;
    std::vector<Prescription> prescriptions;
    std::vector<Invoice> invoices;
    StatisticsTimeRange range = StatisticsTimeRange::all;

    // Computes against the lists as they stand at the call, so one Data can serve several charts
    // while records are added or the range changes in between.
    std::vector<CustomChartEntry> chart(const CustomChartSpec& s) const {
        return computeCustomChart(s, {patients, all, active, prescriptions, invoices, range, kNow});
    }
    Patient& patient(std::optional<QString> city = std::nullopt, std::optional<QString> gender = std::nullopt) {
        Patient p;
        p.id = qint64(patients.size() + 1), p.city = city, p.gender = gender, p.createdAt = at(kToday.addDays(-1));
        patients.push_back(p);
        return patients.back();
    }
    // Adds a 30-minute appointment (1,800,000,000 microseconds) with the same therapist as the
    // others. Unless it was cancelled, a copy also goes into active. The returned reference points
    // into all, so a later change through it does not reach that copy; a test that makes one has
    // to rebuild active.
    Appointment& appointment(const Timestamp& start, const char* status = "completed", const char* type = "physiotherapie") {
        AppointmentWithDetails d;
        d.appointment.id = qint64(all.size() + 1), d.appointment.start = start, d.appointment.end = start.addMicros(1'800'000'000);
        d.appointment.status = QString::fromUtf8(status), d.appointment.type = QString::fromUtf8(type);
        d.therapist.id = 1, d.therapist.firstName = u"Lea"_qs, d.therapist.lastName = u"Brandt"_qs, d.therapist.color = 3;
        all.push_back(d);
        if (!d.appointment.wasCanceled()) active.push_back(d);
        return all.back().appointment;
    }
    // Adds an invoice with its total in cents. The status and type are stored exactly as given,
    // with blanks and capitals, so that the tests can show how the chart normalises them.
    Invoice& invoice(const char* status, qint64 cents, const char* type = "invoice", const Timestamp& created = kNow) {
        Invoice i;
        i.id = qint64(invoices.size() + 1), i.status = QString::fromUtf8(status), i.totalCents = cents, i.type = QString::fromUtf8(type);
        i.createdAt = created;
        invoices.push_back(i);
        return invoices.back();
    }
};

// Keeps the order of the entries, so comparing the whole list also checks how the chart is sorted.
std::vector<QString> labels(const std::vector<CustomChartEntry>& entries) {
    std::vector<QString> out;
    for (const CustomChartEntry& e : entries) out.push_back(e.label);
    return out;
}
std::vector<double> values(const std::vector<CustomChartEntry>& entries) {
    std::vector<double> out;
    for (const CustomChartEntry& e : entries) out.push_back(e.value);
    return out;
}

// An unknown source or dimension makes the whole answer unusable, while a bad filter value,
// measure, title or threshold is only dropped or replaced. The names are case-sensitive
// ("Patients" fails), and a dimension must belong to its source: status works for invoices but not
// for prescriptions.
TEST(StatisticsCustomChart, TheAnswerIsCheckedAgainstTheCatalogue) {
    // Not usable: the source or the dimension outside the catalogue, or not text.
    for (const Json& j : {Json{{"source", "patients"}, {"dimension", "therapist"}}, Json{{"source", "Patients"}, {"dimension", "age"}},
                          Json{{"dimension", "age"}}, Json{{"source", "invoices"}, {"dimension", 3}}, Json::array(), Json("x"),
                          Json{{"source", "prescriptions"}, {"dimension", "status"}}})
        EXPECT_FALSE(CustomChartSpec::fromJson(j).has_value()) << j.dump();

    // "canceled" widens in place to the three cancellation statuses and its repeat adds nothing.
    // "requested" and the number 4 are dropped, as is the unknown type "yoga". What remains keeps
    // the order of its first mention.
    const CustomChartSpec appointments = spec({{"source", "appointments"}, {"dimension", "status"},
                                               {"statusFilter", {"canceled", "completed", "canceled", "requested", 4}},
                                               {"typeFilter", {"sporttherapie", "yoga", "sporttherapie", "heilpraktiker"}},
                                               {"measure", "sumEuro"}, {"chartType", "bar"}, {"title", "  Absagen  "}});
    EXPECT_EQ(appointments.statusFilter, (QStringList{u"canceledByOffice"_qs, u"canceledByPatient"_qs, u"canceledLate"_qs, u"completed"_qs}));
    EXPECT_EQ(appointments.typeFilter, (QStringList{u"sporttherapie"_qs, u"heilpraktiker"_qs}));
    EXPECT_EQ(appointments.measure, u"count");  // euros only for invoices
    EXPECT_EQ(appointments.chartType, u"bar");
    EXPECT_EQ(appointments.title, u"Absagen");

    // The same word means something else here: for invoices "canceled" becomes the single status
    // "cancelled", and the appointment status "completed" is dropped. The type filter is emptied
    // for this source, and a blank title falls back to the default one.
    const CustomChartSpec invoices = spec({{"source", "invoices"}, {"dimension", "status"}, {"statusFilter", {"canceled", "paid", "completed"}},
                                           {"typeFilter", {"sporttherapie"}}, {"measure", "sumEuro"}, {"title", "   "}});
    EXPECT_EQ(invoices.statusFilter, (QStringList{u"cancelled"_qs, u"paid"_qs}));
    EXPECT_TRUE(invoices.typeFilter.isEmpty());
    EXPECT_EQ(invoices.measure, u"sumEuro");
    EXPECT_EQ(invoices.chartType, u"pie");  // no chart type given
    EXPECT_EQ(invoices.title, u"KI-Chart");

    // The thresholds are sorted, 0 and 130 are out of range, 30.4 is rounded to 30 and the text
    // "40" is ignored. Unlike the filters, the list keeps its duplicate 18.
    const CustomChartSpec ages = spec({{"source", "patients"}, {"dimension", "age"}, {"ageThresholds", {65, 18, 0, 130, 30.4, "40", 18}}});
    EXPECT_EQ(ages.ageThresholds, (std::vector<int>{18, 18, 30, 65}));

    // The average exists for prescriptions by month, and the pie asked for becomes a bar chart.
    // Asked of patients, the same measure falls back to count.
    const CustomChartSpec average = spec({{"source", "prescriptions"}, {"dimension", "month"}, {"measure", "avgAppointments"}, {"chartType", "pie"}});
    EXPECT_EQ(average.measure, u"avgAppointments");
    EXPECT_EQ(average.chartType, u"bar");
    EXPECT_EQ(spec({{"source", "patients"}, {"dimension", "month"}, {"measure", "avgAppointments"}}).measure, u"count");

    struct MonthsCase {
        Json value;
        std::optional<int> expected;
    };
    // Numbers are rounded and held to 1 to 120: 2.5 gives 3, 500 gives 120, and 0 and -4 give 1.
    // Text and null count as not given, which leaves the window to the range.
    for (const MonthsCase& c : std::vector<MonthsCase>{{0, 1}, {500, 120}, {2.5, 3}, {-4, 1}, {"3", std::nullopt}, {nullptr, std::nullopt}})
        EXPECT_EQ(spec({{"source", "patients"}, {"dimension", "month"}, {"monthsBack", c.value}}).monthsBack, c.expected) << c.value.dump();
}

// Follows one category chart through grouping, cutting and the removal of "Unbekannt". The order
// of those steps shows in the number of bars and in their colours.
TEST(StatisticsCustomChart, CategoriesKeepTheTopTwelveAndGatherTheRestUnderAndere) {
    Data d;
    // Fifteen cities with 15 … 1 patients, and "Unbekannt" (blank city) with 20.
    for (int c = 0; c < 15; ++c)
        for (int n = 0; n < 15 - c; ++n) d.patient(u"  stadt"_qs + QChar(u'A' + c));
    for (int n = 0; n < 20; ++n) d.patient(u"  "_qs);
    const std::vector<CustomChartEntry> chart = d.chart(spec({{"source", "patients"}, {"dimension", "city"}}));
    // "Unbekannt" leads the top twelve and is removed after the cut: eleven cities, the other four in "Andere".
    ASSERT_EQ(chart.size(), 12u);
    EXPECT_EQ(chart[0].label, u"StadtA");
    EXPECT_EQ(chart[0].value, 15);
    // Colours go by the position before the removal: "Unbekannt" held position 0.
    EXPECT_EQ(chart[0].color, 0xFFE0A23C);  // palette entry 6
    EXPECT_EQ(chart[1].color, 0xFFE07A5E);  // palette entry 7
    // StadtG held position 7 before the removal, and 7 modulo 7 is 0, so it gets the colour that
    // "Unbekannt" would have had.
    EXPECT_EQ(chart[6].color, 0xFF4FA571);  // the palette order repeats after seven
    EXPECT_EQ(chart[10].label, u"StadtK");
    EXPECT_EQ(chart[11].label, u"Andere");
    // The cities L to O fall below the cut with 4, 3, 2 and 1 patients, so "Andere" holds 10. The
    // 20 patients without a city are not added to it.
    EXPECT_EQ(chart[11].value, 4 + 3 + 2 + 1);
    EXPECT_EQ(chart[11].color, kCustomChartGrey);

    // No gender at all: nothing is left to show.
    Data none;
    // A missing gender and the stored text "unbekannt" end up in the same removed category, so the
    // chart is empty until a patient with a real gender is added.
    none.patient(u"Freiburg"_qs), none.patient(u"Freiburg"_qs, u"unbekannt"_qs);
    EXPECT_TRUE(none.chart(spec({{"source", "patients"}, {"dimension", "gender"}})).empty());
    none.patient(u"Freiburg"_qs, u"weiblich"_qs);
    EXPECT_EQ(labels(none.chart(spec({{"source", "patients"}, {"dimension", "gender"}}))), std::vector<QString>{u"Weiblich"_qs});
}

// One set of seven appointments serves all the charts here. Without a filter, cancelled and
// requested ones count too: the five at 08:00 include the late cancellation on Monday and the
// request on Sunday.
TEST(StatisticsCustomChart, AppointmentCategoriesFollowTheirDimensionsAndFilters) {
    Data d;
    d.appointment(at(kToday.addDays(-7), 14));                     // Wednesday 14:00
    d.appointment(at(kToday.addDays(-6), 8));                      // Thursday 08:00
    d.appointment(at(kToday.addDays(-6), 9));                      // Thursday 09:00
    d.appointment(at(kToday.addDays(-9), 8), "canceledLate");      // Monday 08:00
    d.appointment(at(kToday.addDays(-3), 8), "requested");         // Sunday 08:00
    d.appointment(at(kToday.addDays(-3), 8), "planned", "heilpraktiker");
    d.appointment(at(kToday.addYears(-2), 8));                     // before "Letzte 12 Monate"

    EXPECT_EQ(labels(d.chart(spec({{"source", "appointments"}, {"dimension", "weekday"}}))),
              (std::vector<QString>{u"Mo"_qs, u"Mi"_qs, u"Do"_qs, u"So"_qs}));  // Monday first whatever the counts
    EXPECT_EQ(labels(d.chart(spec({{"source", "appointments"}, {"dimension", "hour"}}))),
              (std::vector<QString>{u"08:00"_qs, u"09:00"_qs, u"14:00"_qs}));
    EXPECT_EQ(values(d.chart(spec({{"source", "appointments"}, {"dimension", "hour"}}))), (std::vector<double>{5, 1, 1}));

    // A status filter lets no requested appointment through; "canceled" stands for the three cancellations.
    EXPECT_EQ(values(d.chart(spec({{"source", "appointments"}, {"dimension", "weekday"}, {"statusFilter", {"canceled", "completed"}}}))),
              (std::vector<double>{2, 1, 2}));  // Mo (with the completed one two years ago), Mi, Do
    // The planned appointment three days ago is still shown as "Geplant"; this chart does not turn
    // it into a completed one once its time has passed. The four completed ones lead, and the
    // three statuses with one each follow in the order they were added.
    const std::vector<CustomChartEntry> statuses = d.chart(spec({{"source", "appointments"}, {"dimension", "status"}}));
    EXPECT_EQ(labels(statuses), (std::vector<QString>{u"Stattgefunden"_qs, u"Zu spät abgesagt"_qs, u"Anfrage"_qs, u"Geplant"_qs}));
    EXPECT_EQ(labels(d.chart(spec({{"source", "appointments"}, {"dimension", "appointmentType"}, {"typeFilter", {"heilpraktiker"}}}))),
              std::vector<QString>{u"Heilpraktiker"_qs});

    // The window: the operations range, or monthsBack over it.
    d.range = StatisticsTimeRange::last12Months;
    // The twelve-month range drops the appointment of two years ago and leaves 6 of 7. With
    // monthsBack 36 the window reaches past it and all 7 count, although the range is unchanged.
    const std::vector<CustomChartEntry> therapists = d.chart(spec({{"source", "appointments"}, {"dimension", "therapist"}}));
    ASSERT_EQ(therapists.size(), 1u);
    EXPECT_EQ(therapists[0].label, u"Lea Brandt");
    EXPECT_EQ(therapists[0].value, 6);
    EXPECT_EQ(therapists[0].color, d.all[0].therapist.getColor());
    EXPECT_EQ(d.chart(spec({{"source", "appointments"}, {"dimension", "therapist"}, {"monthsBack", 36}}))[0].value, 7);
}

// Storno is recognised by the invoice type, whatever its blanks and capitals, and such invoices
// are left out even when their status is paid. A cancelled status is a different matter: that
// invoice stays in the chart as "Storniert".
TEST(StatisticsCustomChart, InvoicesLeaveOutStornoAndSumEuros) {
    Data d;
    d.invoice(" PAID ", 2'500'000);
    d.invoice("paid", 10'050);
    d.invoice("issued", 1'000);
    d.invoice("canceled", 700);
    d.invoice("open", 300);
    d.invoice("paid", 99'999, " Storno ");
    d.invoice("paid", 99'999, "STORNO");
    const std::vector<CustomChartEntry> sums = d.chart(spec({{"source", "invoices"}, {"dimension", "status"}, {"measure", "sumEuro"}}));
    EXPECT_EQ(labels(sums), (std::vector<QString>{u"Bezahlt"_qs, u"Gestellt"_qs, u"Storniert"_qs, u"Sonstige"_qs}));
    // 2,500,000 and 10,050 cents make 25,100.50 euros. " PAID " and "paid" fall into one category,
    // and the two Storno invoices would have added 1,999.98.
    EXPECT_DOUBLE_EQ(sums[0].value, 25'100.50);
    // Each measure has its own text form: euros with German separators and two decimals, the
    // average with one decimal and a point, a count as a whole number with 2.5 rounded up.
    EXPECT_EQ(customChartValueText(u"sumEuro"_qs, 25'000), u"25.000,00 €");
    EXPECT_EQ(customChartValueText(u"avgAppointments"_qs, 7.45), u"7.5");
    EXPECT_EQ(customChartValueText(u"count"_qs, 2.5), u"3");
    // The status filter compares the trimmed, lower-cased status; "cancelled" also admits nothing spelt "canceled".
    EXPECT_EQ(values(d.chart(spec({{"source", "invoices"}, {"dimension", "status"}, {"statusFilter", {"paid"}}}))), std::vector<double>{2});
}

// Each threshold is the first age of its bucket, so 18, 30 and 65 make four buckets. The birth
// dates lie on both sides of a birthday, because an age worked out from the year alone would put
// some of these patients in the wrong bucket.
TEST(StatisticsCustomChart, AgeBucketsFollowTheThresholds) {
    Data d;
    // Sets the birth date through the returned reference at once, before another patient can move
    // the list.
    const auto born = [&](std::optional<QDate> birth) {
        d.patient().birthDate = birth ? std::optional(Timestamp::localMidnight(*birth)) : std::nullopt;
    };
    born(QDate(2008, 6, 18));  // 17, the birthday is tomorrow
    born(QDate(2008, 6, 17));  // 18 today
    born(QDate(1996, 6, 18));  // 29
    born(QDate(1961, 6, 17));  // 65
    born(std::nullopt);
    const std::vector<CustomChartEntry> chart = d.chart(spec({{"source", "patients"}, {"dimension", "age"}, {"ageThresholds", {65, 18, 0, 130, 30.4}}}));
    EXPECT_EQ(labels(chart), (std::vector<QString>{u"unter 18"_qs, u"18-29"_qs, u"30-64"_qs, u"65+"_qs}));  // no "Unbekannt"
    // The empty bucket 30-64 stays with 0, unlike categories, which appear only when something
    // falls into them.
    EXPECT_EQ(values(chart), (std::vector<double>{1, 2, 0, 1}));
    // Without thresholds the default buckets are used. They are all listed, though nobody here is
    // under 10.
    EXPECT_EQ(labels(d.chart(spec({{"source", "patients"}, {"dimension", "age"}}))).front(), u"unter 10");
    EXPECT_EQ(d.chart(spec({{"source", "patients"}, {"dimension", "age"}})).size(), 10u);
}

// A month series is a fixed run of months up to the current one. Months without records stay as 0,
// and an appointment in July is left out when the current month is June.
TEST(StatisticsCustomChart, MonthSeriesEndWithTheCurrentMonth) {
    Data d;
    d.appointment(at(QDate(2026, 6, 1)));
    d.appointment(at(QDate(2026, 4, 30)));
    d.appointment(at(QDate(2026, 3, 31)));   // outside three months
    d.appointment(at(QDate(2026, 7, 1)));    // a later month
    d.appointment(at(QDate(2025, 12, 5)), "requested");

    // With monthsBack 3 three bars whatever the range.
    d.range = StatisticsTimeRange::last30Days;
    const std::vector<CustomChartEntry> three = d.chart(spec({{"source", "appointments"}, {"dimension", "month"}, {"monthsBack", 3}}));
    EXPECT_EQ(labels(three), (std::vector<QString>{u"04/26"_qs, u"05/26"_qs, u"06/26"_qs}));
    EXPECT_EQ(values(three), (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(three[1].color, kCustomChartMonthColor);
    // "Letzte 30 Tage" gives one bar, the current month.
    EXPECT_EQ(labels(d.chart(spec({{"source", "appointments"}, {"dimension", "month"}}))), std::vector<QString>{u"06/26"_qs});
    // Twelve months across the turn of the year.
    d.range = StatisticsTimeRange::all;
    const std::vector<CustomChartEntry> year = d.chart(spec({{"source", "appointments"}, {"dimension", "month"}}));
    ASSERT_EQ(year.size(), 12u);
    EXPECT_EQ(year.front().label, u"07/25");
    EXPECT_EQ(year[5].label, u"12/25");
    EXPECT_EQ(year[5].value, 1);
    // The one appointment of December is a request, so the completed filter takes the bar from 1
    // to 0 but does not remove it.
    EXPECT_EQ(d.chart(spec({{"source", "appointments"}, {"dimension", "month"}, {"statusFilter", {"completed"}}}))[5].value, 0);

    // Average appointments per prescription of the month; the orphan prescription does not count.
    Data rx;
    for (qint64 id : {1, 2, 3}) {
        Prescription p;
        // The two dates lie in different months, so the June result shows that a prescription goes
        // by its own date. The undated one below goes by its creation date, in May.
        p.id = id, p.createdAt = at(QDate(2026, 1, 1)), p.date = at(QDate(2026, 6, 2));
        if (id == 3) p.type = u"orphan"_qs;
        rx.prescriptions.push_back(p);
    }
    Prescription undated;
    undated.id = 4, undated.createdAt = at(QDate(2026, 5, 3));
    rx.prescriptions.push_back(undated);
    for (qint64 of : {1, 1, 1, 2, 2, 2, 2, 3, 3}) rx.appointment(at(kToday.addDays(of))).prescriptionId = of;
    // The prescription ids were set through the reference into all, after active had received its
    // copies. Copying the whole list over gives both lists the same ids.
    rx.active = rx.all;
    const std::vector<CustomChartEntry> avg =
        rx.chart(spec({{"source", "prescriptions"}, {"dimension", "month"}, {"measure", "avgAppointments"}, {"monthsBack", 2}}));
    // May has one prescription without appointments, so 0. June has 3 and 4 appointments on two
    // prescriptions, so 7 / 2 = 3.5; with the orphan it would be 9 / 3 = 3. The appointments lie
    // after kNow and count all the same.
    EXPECT_EQ(values(avg), (std::vector<double>{0, 3.5}));
    EXPECT_EQ(values(rx.chart(spec({{"source", "prescriptions"}, {"dimension", "month"}, {"monthsBack", 2}}))), (std::vector<double>{1, 2}));
}

}  // namespace
}  // namespace halvex::custom_chart_test
