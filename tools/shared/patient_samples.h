#pragma once

// A small practice's patient list for QML tests and screenshots: three therapists, twelve patients
// with addresses, phones, birth dates and next appointments, one with a pending proposal.
#include "core/clock.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <set>
#include <vector>

namespace halvex::samples {

inline std::vector<Therapist> sampleTherapists() {
    const auto make = [](qint64 id, const char16_t* first, const char16_t* last, qint64 color) {
        Therapist t;
        t.id = id, t.firstName = QString::fromUtf16(first), t.lastName = QString::fromUtf16(last), t.color = color;
        t.officeId = 1;
        return t;
    };
    return {make(1, u"Eva", u"Schäfer", 0), make(2, u"Jonas", u"Becker", 3), make(3, u"Miriam", u"Öztürk", 5)};
}

// `today`: the day the list is shown; the next appointments lie in the days after it.
inline std::vector<PatientWithDetails> samplePatients(const QDate& today) {
    const auto therapists = sampleTherapists();
    struct Row {
        const char16_t* first;
        const char16_t* last;
        QDate born;
        const char16_t* street;
        const char16_t* number;
        const char16_t* zip;
        const char16_t* city;
        const char16_t* phone;
        int therapist;  // index, −1 for none
        int nextInDays; // −1 for none
    };
    const std::vector<Row> rows = {
        {u"Lena", u"Wagner", QDate(1986, 4, 12), u"Lindenstraße", u"14", u"80331", u"München", u"0171 2345678", 0, 1},
        {u"Jürgen", u"Müller", QDate(1958, 11, 3), u"Hauptstraße", u"2a", u"80333", u"München", u"089 123456", 1, 2},
        {u"Marie-Luise", u"Hoffmann", QDate(1972, 2, 29), u"Am Anger", u"7", u"85221", u"Dachau", u"08131 98765", 0, 4},
        {u"Ülker", u"Demir", QDate(1990, 7, 21), u"Rosenweg", u"3", u"81541", u"München", u"0176 5550123", 2, 7},
        {u"Thomas", u"Groß", QDate(1965, 1, 8), u"Bahnhofstraße", u"21", u"82110", u"Germering", u"089 8412345", 1, -1},
        {u"Sophie", u"Klein", today.addYears(-34), u"Gartenstraße", u"9", u"80335", u"München", u"0160 1112233", 2, -1},
        {u"Karl-Heinz", u"Baumann", QDate(1949, 9, 30), u"Schulweg", u"1", u"85716", u"Unterschleißheim", u"089 3101010", 0, -1},
        {u"Ayşe", u"Yılmaz", QDate(1983, 5, 17), u"Kirchplatz", u"4", u"80336", u"München", u"0152 7654321", 2, -1},
        {u"Fabian", u"Neumann", QDate(2001, 12, 24), u"Ludwigstraße", u"33", u"80539", u"München", u"0157 4443322", -1, -1},
        {u"Elisabeth", u"Zimmermann", QDate(1939, 3, 2), u"Seestraße", u"12", u"82211", u"Herrsching", u"08152 4321", 1, -1},
        {u"Paweł", u"Kowalski", QDate(1978, 8, 5), u"Isarweg", u"8", u"85354", u"Freising", u"08161 22334", 0, -1},
        {u"Greta", u"Vogel", QDate(), u"Blumenstraße", u"5", u"80331", u"München", u"", 1, -1},
    };
    std::vector<PatientWithDetails> out;
    qint64 id = 100;
    for (const Row& r : rows) {
        Patient p;
        p.id = ++id;
        p.officeId = 1;
        p.firstName = QString::fromUtf16(r.first);
        p.lastName = QString::fromUtf16(r.last);
        if (r.born.isValid()) p.birthDate = Timestamp::localMidnight(r.born);
        p.street = QString::fromUtf16(r.street), p.houseNumber = QString::fromUtf16(r.number);
        p.zip = QString::fromUtf16(r.zip), p.city = QString::fromUtf16(r.city);
        if (*r.phone) p.phoneNumber = QString::fromUtf16(r.phone);
        PatientWithDetails d{.patient = p};
        if (r.therapist >= 0) {
            d.therapist = therapists[std::size_t(r.therapist)];
            d.patient.therapistId = d.therapist->id;
        }
        if (r.nextInDays >= 0) {
            Appointment a;
            a.id = id + 1000, a.patientId = id, a.therapistId = d.patient.therapistId.value_or(1), a.officeId = 1;
            a.start = Timestamp::localFromParts(today.addDays(r.nextInDays), QTime(9 + r.nextInDays % 6, 30));
            a.end = a.start.addMicros(30LL * 60 * 1000000);
            d.nextAppointment = a;
        }
        out.push_back(std::move(d));
    }
    // In the patient service's order: next appointment first by its start, then by last name.
    std::stable_sort(out.begin(), out.end(), [](const PatientWithDetails& a, const PatientWithDetails& b) {
        if (a.nextAppointment && b.nextAppointment) return a.nextAppointment->start < b.nextAppointment->start;
        if (a.nextAppointment.has_value() != b.nextAppointment.has_value()) return a.nextAppointment.has_value();
        return QString::compare(a.patient.lastName.toLower(), b.patient.lastName.toLower(), Qt::CaseSensitive) < 0;
    });
    return out;
}

// The patient with a pending proposal in the sample list.
inline std::set<qint64> samplePendingIds() { return {104}; }

}  // namespace halvex::samples
