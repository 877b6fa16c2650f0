/*
 * Builds view models for the therapists list and the office meetings from fixed values, without a
 * database. team() puts five therapists together by hand, and sampleTherapistsViewModel changes or
 * drops them according to the kind before it hands them over as a stream. Opening a card or
 * creating a therapist leads to no page but leaves a tag on the parent object, where a test can
 * read it.
 */
#include "therapists_samples.h"

#include "sample_streams.h"
#include "ui/office/screens/office/office_meetings_view_model.h"
#include "ui/office/screens/therapists/therapists_view_model.h"

#include <QPointer>

namespace halvex::samples {

namespace {

Treatment offered(qint64 id, const char16_t* name, const char16_t* shortName) {
    return Treatment{.id = id, .name = QString::fromUtf16(name), .shortName = QString::fromUtf16(shortName),
                     .duration = 20, .officeId = 1};
}

// Treatments, hours and absences start empty and are added by team(). Without a picture the image
// field stays unset.
TherapistWithDetails member(qint64 id, const char16_t* first, const char16_t* last, qint64 color, const char16_t* roles,
                            const char16_t* picture = nullptr) {
    TherapistWithDetails t;
    t.therapist.id = id, t.therapist.officeId = 1, t.therapist.color = color;
    t.therapist.firstName = QString::fromUtf16(first), t.therapist.lastName = QString::fromUtf16(last);
    t.therapist.roles = QString::fromUtf16(roles);
    if (picture) t.therapist.imageUrl = QString::fromUtf16(picture);
    return t;
}

// Appends to the hours already there, and ids run on from their count: Daniel's first week takes 1
// to 4, his second 5 and 6. They start at 1 again for each therapist. Two ranges on one day leave
// a break, as in Katrin's 8 to 12 and 13 to 17. The therapist's id must be set, since it is
// dereferenced.
void week(TherapistWithDetails& t, int week, std::initializer_list<std::tuple<int, int, int>> ranges) {
    for (const auto& [day, from, to] : ranges)
        t.workingHours.push_back(TherapistWorkingHour{.id = qint64(t.workingHours.size() + 1), .therapistId = *t.therapist.id,
                                                      .weekday = day, .startTime = {from, 0}, .endTime = {to, 0},
                                                      .officeId = 1, .weekIndex = week});
}

std::vector<TherapistWithDetails> team() {
    const Treatment kg = offered(1, u"Krankengymnastik", u"KG"), mt = offered(2, u"Manuelle Therapie", u"MT"),
                    mld = offered(3, u"Manuelle Lymphdrainage 45 Minuten", u"MLD45"),
                    kgg = offered(4, u"Krankengymnastik am Gerät", u"KGG");
    auto katrin = member(1, u"Katrin", u"Engel", 0, u"physiotherapist", u"asset://assets/images/demo/therapeutin.webp");
    katrin.treatments = {kg, mt, mld};
    week(katrin, 0, {{0, 8, 12}, {0, 13, 17}, {1, 8, 16}, {2, 8, 12}, {3, 8, 16}, {4, 8, 13}});
    auto daniel = member(2, u"Daniel", u"Brückner", 1, u"physiotherapist,sport_therapist",
                         u"asset://assets/images/demo/therapeut.webp");
    daniel.treatments = {kg, kgg};
    daniel.therapist.rotationWeeks = 2;
    week(daniel, 0, {{0, 9, 17}, {2, 9, 17}, {4, 9, 14}, {5, 9, 12}});
    week(daniel, 1, {{1, 9, 17}, {3, 9, 17}});
    for (int i = 0; i < 2; ++i)
        daniel.absences.push_back(TherapistAbsence{.id = 10 + i, .therapistId = 2, .officeId = 1,
                                                   .reason = u"Urlaub"_qs, .status = u"requested"_qs});
    // She has no treatments; her ids 11 and 12 match the service blocks that
    // sampleTherapistsViewModel supplies.
    auto miriam = member(3, u"Miriam", u"Öztürk", 4, u"heilpraktiker");
    miriam.therapist.serviceBlockIds = u"11,12"_qs;
    week(miriam, 0, {{1, 10, 18}, {3, 10, 18}});
    // No call of week() follows for him, which makes him the therapist without working hours.
    auto jonas = member(4, u"Jonas", u"Albrecht", 6, u"sport_therapist");
    jonas.treatments = {kgg};
    auto lea = member(5, u"Lea", u"Sommer", 3, u"physiotherapist");
    lea.therapist.active = false;
    lea.treatments = {kg};
    week(lea, 0, {{0, 8, 14}});
    return {katrin, daniel, miriam, jonas, lea};
}

}  // namespace

QObject* sampleTherapistsViewModel(const QString& kindAndRights, QObject* parent) {
    const bool noRights = kindAndRights.endsWith(u"-norights"_qs);
    // The suffix has nine characters, so "team-norights" becomes "team" and the comparisons below
    // need to know only the bare kind.
    const QString kind = noRights ? kindAndRights.chopped(9) : kindAndRights;
    TherapistsViewModel::Dependencies d;
    std::vector<TherapistWithDetails> list;
    if (kind == u"team" || kind == u"roster") list = team();
    if (kind == u"inactive") {
        list = team();
        for (auto& t : list) t.therapist.active = false;
    }
    // A stream without a value differs from one that holds an empty list: "loading" never
    // delivers, while "empty" delivers a list of no therapists at once.
    if (kind == u"loading")
        d.therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    else
        d.therapists = holding(list);
    Office office;
    office.id = 1;
    if (kind == u"roster") office.schedulingMode = u"roster"_qs;
    d.office = holding(std::optional<Office>(office));
    d.serviceBlocks = holding(std::vector<HeilpraktikerServiceBlock>{
        {.id = 11, .name = u"Erstbehandlung Naturheilkunde"_qs, .officeId = 1},
        {.id = 12, .name = u"Akupunktur-Sitzung"_qs, .officeId = 1}});
    // Only these two permissions are ever granted; a question about another one gets false even
    // with rights. The flag is captured by value because the function outlives this call.
    d.can = [noRights](OfficePermission p) {
        return !noRights && (p == OfficePermission::createTherapists || p == OfficePermission::manageAbsences);
    };
    // The callback may run after the parent is deleted. The QPointer is null by then, and also
    // when no parent was given, so nothing is written.
    QPointer<QObject> noted(parent);
    // Serves both actions: Miriam's card writes "therapist_3", and arguments without a therapist
    // or id write "therapist_null". Each call replaces the tag before it.
    auto note = [noted](QObject*, TherapistDetailRouteArgs args) {
        if (noted)
            noted->setProperty("openedTag", u"therapist_"_qs + (args.therapist && args.therapist->therapist.id
                                                                     ? QString::number(*args.therapist->therapist.id)
                                                                     : u"null"_qs));
    };
    d.openDetail = note;
    d.createDetail = note;
    return new TherapistsViewModel(std::move(d), parent);
}

QObject* sampleOfficeMeetingsViewModel(const QString& kind, QObject* parent) {
    std::vector<TherapistMeeting> meetings;
    const Timestamp created = Timestamp::localFromParts(QDate(2024, 1, 8), QTime(9, 0));
    auto meeting = [&](qint64 id, const char16_t* title, int weekday, TimeOfDay start, TimeOfDay end) {
        meetings.push_back(TherapistMeeting{.id = id, .createdAt = created, .officeId = 1,
                                            .title = QString::fromUtf16(title), .weekday = weekday,
                                            .startTime = start, .endTime = end});
    };
    if (kind == u"team") {
        // Listed out of order on purpose of contrast: by weekday and start time the ids would run
        // 4, 3, 2, 1. The third has an empty title. Kinds other than "team" give no meetings.
        meeting(1, u"Wochenplanung", 4, {8, 0}, {8, 45});
        meeting(2, u"Team-Besprechung", 1, {12, 0}, {13, 0});
        meeting(3, u"", 0, {14, 0}, {14, 30});
        meeting(4, u"Fallbesprechung", 0, {7, 5}, {7, 50});
    }
    return new OfficeMeetingsViewModel({.meetings = holding(meetings)}, parent);
}

}  // namespace halvex::samples
