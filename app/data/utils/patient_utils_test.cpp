/*
 * Checks the text folding, digit extraction, birthday rule and patient filter against tables of
 * inputs and expected results. The filter tests build small patient lists with one shared helper
 * and compare the ids that come back, in list order. A search must give the same result on bare
 * patients, on prepared texts and with a memo carried from keystroke to keystroke. The filter
 * tests fix the clock first, so results do not depend on the day of the run.
 */
#include "data/utils/patient_utils.h"

#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(PatientUtils, NormalizeForSearchFoldsCaseAndUmlautsAndKeepsBlanks) {
    struct Case {
        QString in, out;
    };
    const std::vector<Case> cases = {
        {u"Müller"_qs, u"mueller"_qs},   {u"MÜLLER"_qs, u"mueller"_qs},   {u"Straße"_qs, u"strasse"_qs},
        {u"Öztürk Ärger"_qs, u"oeztuerk aerger"_qs}, {u" mül "_qs, u" muel "_qs}, {u""_qs, u""_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeForSearch(c.in), c.out) << c.in.toStdString();
}

TEST(PatientUtils, DigitsOnlyKeepsAsciiDigits) {
    EXPECT_EQ(digitsOnly(u"+49 (0)171-234 56/78"_qs), u"4901712345678"_qs);
    EXPECT_EQ(digitsOnly(u"keine"_qs), u""_qs);
    // The Arabic-Indic digits are digits in Unicode but lie outside "0" to "9"; a check such as
    // QChar::isDigit would keep them and break this line.
    EXPECT_EQ(digitsOnly(u"١٢٣ 12"_qs), u"12"_qs);
}

TEST(PatientUtils, BirthdayOnDayMovesTheTwentyNinthOfFebruaryInCommonYearsOnly) {
    struct Case {
        QDate born, day;
        bool birthday;
    };
    // 2100 is divisible by 100 but not by 400, so it is a common year and 28 February counts; 2000
    // is divisible by 400, has its own 29 February, and the 28th does not count.
    const std::vector<Case> cases = {
        {QDate(1980, 3, 13), QDate(2026, 3, 13), true},  {QDate(1980, 3, 13), QDate(2026, 3, 14), false},
        {QDate(1980, 4, 13), QDate(2026, 3, 13), false}, {QDate(1972, 2, 29), QDate(2026, 2, 28), true},
        {QDate(1972, 2, 29), QDate(2028, 2, 28), false}, {QDate(1972, 2, 29), QDate(2028, 2, 29), true},
        {QDate(1972, 2, 29), QDate(2100, 2, 28), true},  {QDate(1972, 2, 29), QDate(2000, 2, 28), false},
        {QDate(1972, 2, 29), QDate(2026, 3, 1), false},  {QDate(1972, 2, 28), QDate(2028, 2, 29), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isBirthdayOnDay(c.born, c.day), c.birthday) << c.born.toString().toStdString() << " "
                                                             << c.day.toString().toStdString();
}

PatientWithDetails searchable(qint64 id, const char16_t* first, const char16_t* last, const char16_t* phone = u"",
                              std::optional<QDate> born = std::nullopt, const char* previous = nullptr) {
    Patient p;
    p.id = id, p.officeId = 1, p.firstName = QString::fromUtf16(first), p.lastName = QString::fromUtf16(last);
    if (*phone) p.phoneNumber = QString::fromUtf16(phone);
    if (born) p.birthDate = Timestamp::localMidnight(*born);
    p.street = u"Lindenstraße"_qs, p.houseNumber = u"4"_qs, p.zip = u"80331"_qs, p.city = u"München"_qs;
    p.email = QString::fromUtf16(first).toLower() + u"@beispiel.de"_qs;
    if (previous) p.previousNames = QString::fromUtf8(previous);
    return {.patient = p};
}

TEST(PatientUtils, SearchFindsEveryWordInAnyFieldFoldedAndPhoneDigitsFromThree) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 13), QTime(9, 0)));
    const std::vector<PatientWithDetails> list = {
        searchable(1, u"Jürgen", u"Müller", u"0171 / 234-5678", QDate(1958, 11, 3)),
        searchable(2, u"Lena", u"Mueller", u"089 12 34 56", QDate(1986, 4, 12)),
        searchable(3, u"Thomas", u"Groß", u"", QDate(1958, 1, 8),
                   R"([{"first_name":"Thomas","last_name":"Klein","changed_at":"2020-05-01T10:00:00Z"}])"),
        searchable(4, u"Ülker", u"Demir", u"0176-555 01 23"),
    };
    struct Case {
        QString text;
        std::vector<qint64> ids;
    };
    // The words of "12 34" are searched apart: patient 1 holds "12" only in the joined digits
    // 01712345678, and patient 4 drops out with "12" in 01765550123 but no "34". In "lindenstrasse
    // 4, 80331" the word "4," keeps its comma, so the prepared address needs a comma straight
    // after the house number.
    const std::vector<Case> cases = {
        {u""_qs, {1, 2, 3, 4}},           {u"   "_qs, {1, 2, 3, 4}},
        {u"müller"_qs, {1, 2}},            {u"MUELLER"_qs, {1, 2}},          // ü and ue alike
        {u"gross"_qs, {3}},                {u"groß"_qs, {3}},
        {u"müller jürgen"_qs, {1}},        {u"lena  MÜLLER"_qs, {2}},        // all words, any order
        {u"klein"_qs, {3}},                {u"thomas klein"_qs, {3}},        // a former name
        {u"03.11.1958"_qs, {1}},           {u"1958"_qs, {1, 3}},             // birth dates
        {u"2345678"_qs, {1}},              {u"234 5678"_qs, {1}},            // phone digits however written
        {u"171-234"_qs, {1}},              {u"12 34"_qs, {1, 2}},
        {u"34"_qs, {1, 2}},                // two digits: only as a plain part of a field
        {u"5550123"_qs, {4}},              {u"uelker@beispiel"_qs, {4}},     // the e-mail, folded
        {u"ülker@beispiel"_qs, {4}},       {u"lindenstrasse 4, 80331"_qs, {1, 2, 3, 4}},
        {u"muenchen lena"_qs, {2}},        {u"lena thomas"_qs, {}},
    };
    for (const Case& c : cases) {
        std::vector<qint64> got;
        for (const auto& p : applyPatientFilter(list, c.text, std::nullopt, std::nullopt, {})) got.push_back(*p.patient.id);
        EXPECT_EQ(got, c.ids) << c.text.toStdString();
        // The prepared texts find the same.
        const auto texts = patientSearchTexts(list);
        got.clear();
        // False for both flags must filter as little as std::nullopt did above.
        for (const auto& p : applyPatientFilter(list, c.text, false, false, {}, &texts)) got.push_back(*p.patient.id);
        EXPECT_EQ(got, c.ids) << "prepared: " << c.text.toStdString();
    }

    // Typed one character at a time with the search carried over, every prefix finds what a fresh
    // search finds: also where a word's digits first match across the phone's separators ("12-3").
    const auto texts = patientSearchTexts(list);
    // The memo outlives each typed text, so it also meets queries that do not extend the last one:
    // after a full text the next starts at the empty prefix and must get the whole list back.
    PatientFilterMemo memo;
    std::vector<QString> typed;
    for (const Case& c : cases) typed.push_back(c.text);
    // Narrowing can go wrong on "12-34": "12-" has two digits and stands in no field, so it finds
    // nobody, but "12-3" has the digits 123, which occur in the phones of patients 1, 2 and 4.
    // Looking only at the positions "12-" left would lose them.
    for (const char16_t* extra : {u"12-34", u"0171 / 234", u"mül ler", u"müller j", u"1958 thomas"}) typed.push_back(QString::fromUtf16(extra));
    for (const QString& text : typed)
        for (qsizetype n = 0; n <= text.size(); ++n) {
            const QString prefix = text.left(n);
            std::vector<qint64> fresh, carried;
            for (const auto& p : applyPatientFilter(list, prefix, false, false, {}, &texts)) fresh.push_back(*p.patient.id);
            for (const auto& p : applyPatientFilter(list, prefix, false, false, {}, &texts, &memo)) carried.push_back(*p.patient.id);
            EXPECT_EQ(carried, fresh) << "typed: " << prefix.toStdString();
        }
}

TEST(PatientUtils, FiltersByBirthdayTherapistAndAStillFutureNextAppointment) {
    // 28 February of a common year, so a birthday on 29 February falls on this day. The clock must
    // be fixed before the appointment times below, which are offsets from Clock::now().
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 2, 28), QTime(9, 0)));
    Therapist eva;
    eva.id = 1, eva.firstName = u"Eva"_qs, eva.lastName = u"Schäfer"_qs;
    auto leap = searchable(1, u"Lea", u"Schalt", u"", QDate(1972, 2, 29));
    leap.therapist = eva;
    auto today = searchable(2, u"Tom", u"Heute", u"", QDate(1990, 2, 28));
    auto none = searchable(3, u"Nina", u"Ohne");
    Appointment past, ahead;
    past.start = Clock::now().addMicros(-60LL * 1000000);
    ahead.start = Clock::now().addMicros(3600LL * 1000000);
    today.nextAppointment = past;  // begun since the list was joined
    none.nextAppointment = ahead;
    const std::vector<PatientWithDetails> list = {leap, today, none};
    const auto ids = [&](std::optional<bool> birthday, std::optional<bool> next, std::set<qint64> therapists) {
        std::vector<qint64> out;
        for (const auto& p : applyPatientFilter(list, {}, birthday, next, therapists)) out.push_back(*p.patient.id);
        return out;
    };
    EXPECT_EQ(ids(true, std::nullopt, {}), (std::vector<qint64>{1, 2}));
    // Patient 2's appointment began a minute ago and no longer counts, although it is still joined
    // as the next one; patient 3's is an hour away.
    EXPECT_EQ(ids(std::nullopt, true, {}), (std::vector<qint64>{3}));
    // A non-empty set also drops patients without a joined therapist, here 2 and 3.
    EXPECT_EQ(ids(false, false, {1}), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(false, false, {2}), (std::vector<qint64>{}));
    // A patient must pass both flags: {1, 2} by birthday and {3} by appointment share nobody.
    EXPECT_EQ(ids(true, true, {}), (std::vector<qint64>{}));
}

}  // namespace
}  // namespace halvex
