#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// The fixed sample values of the demo practice: a practice in Freiburg im Breisgau and its surroundings.
namespace halvex::demo {

inline constexpr QStringView kPracticeName = u"Physiotherapie am Schlossberg";
inline constexpr QStringView kPracticeStreet = u"Schlossbergstraße";
inline constexpr QStringView kPracticeHouseNumber = u"1";
inline constexpr QStringView kPracticeZip = u"79098";
inline constexpr QStringView kPracticeCity = u"Freiburg im Breisgau";
inline constexpr QStringView kPracticePhone = u"0761 4567890";

inline constexpr std::array<QStringView, 25> kFemaleFirstNames{
    u"Anna",  u"Lena",      u"Sophie", u"Marie",   u"Laura",   u"Julia",     u"Hannah", u"Lea", u"Emma",
    u"Clara", u"Katharina", u"Sarah",  u"Johanna", u"Paula",   u"Charlotte", u"Greta",  u"Ida", u"Mia",
    u"Carla", u"Helena",    u"Nina",   u"Eva",     u"Theresa", u"Frieda",    u"Luisa"};

inline constexpr std::array<QStringView, 25> kMaleFirstNames{
    u"Lukas",  u"Jonas",   u"Felix",     u"Paul",   u"Leon",    u"Maximilian", u"Elias",   u"Noah",   u"Tim",
    u"David",  u"Florian", u"Simon",     u"Moritz", u"Jakob",   u"Niklas",     u"Tobias",  u"Stefan", u"Andreas",
    u"Thomas", u"Michael", u"Christian", u"Martin", u"Philipp", u"Benedikt",   u"Johannes"};

inline constexpr std::array<QStringView, 50> kLastNames{
    u"Wagner",   u"Becker",     u"Hoffmann", u"Schulz",  u"Koch",     u"Richter", u"Klein",   u"Wolf",    u"Neumann",
    u"Schwarz",  u"Zimmermann", u"Braun",    u"Hofmann", u"Hartmann", u"Lange",   u"Schmitt", u"Werner",  u"Krause",
    u"Meier",    u"Lehmann",    u"Huber",    u"Kaiser",  u"Fuchs",    u"Peters",  u"Lang",    u"Scholz",  u"Keller",
    u"Vogel",    u"Friedrich",  u"Berger",   u"Winkler", u"Roth",     u"Beck",    u"Lorenz",  u"Baumann", u"Franke",
    u"Albrecht", u"Schuster",   u"Seifert",  u"Ludwig",  u"Böhm",     u"Winter",  u"Kraus",   u"Pohl",    u"Schumacher",
    u"Vogt",     u"Stein",      u"Jansen",   u"Otto",    u"Sommer"};

struct Address {
    QStringView city, street, zip;
};
inline constexpr std::array<Address, 10> kAddresses{{
    {u"Freiburg im Breisgau", u"Kaiser-Joseph-Straße", u"79098"},
    {u"Freiburg im Breisgau", u"Habsburgerstraße", u"79104"},
    {u"Freiburg im Breisgau", u"Wiehre Hauptstraße", u"79102"},
    {u"Freiburg im Breisgau", u"Sundgauallee", u"79110"},
    {u"Freiburg im Breisgau", u"Merzhauser Straße", u"79100"},
    {u"Gundelfingen", u"Alte Bundesstraße", u"79194"},
    {u"Merzhausen", u"Dorfstraße", u"79249"},
    {u"Kirchzarten", u"Hauptstraße", u"79199"},
    {u"Umkirch", u"Vogesenstraße", u"79224"},
    {u"Denzlingen", u"Rosenstraße", u"79211"},
}};

// The prescribing doctors, as first and last name of "Dr. med. <first> <last>".
struct Doctor {
    QStringView firstName, lastName;
};
inline constexpr std::array<Doctor, 4> kDoctors{{
    {u"Ulrike", u"Brandt"},
    {u"Jens", u"Kessler"},
    {u"Sabine", u"Hagen"},
    {u"Oliver", u"Seidel"},
}};
inline QString doctorName(int index) {
    return u"Dr. med. "_qs + kDoctors[index].firstName.toString() + u' ' + kDoctors[index].lastName.toString();
}

struct TherapistSample {
    QStringView firstName, lastName, gender, picture;
};
inline constexpr std::array<TherapistSample, 2> kTherapists{{
    {u"Katrin", u"Engel", u"female", u"asset://assets/images/demo/therapeutin.webp"},
    {u"Daniel", u"Brückner", u"male", u"asset://assets/images/demo/therapeut.webp"},
}};

inline constexpr QStringView kPhonePrefix = u"0170";
// A reserved example domain that can never receive mail.
inline constexpr QStringView kMailDomain = u"example.com";

inline constexpr std::array<QStringView, 8> kDiagnoses{u"Cervikalsyndrom",
                                                       u"Lumbago",
                                                       u"Impingement-Syndrom Schulter",
                                                       u"Gonarthrose",
                                                       u"Zustand nach Kreuzbandplastik",
                                                       u"Epicondylitis humeri radialis",
                                                       u"Ischialgie",
                                                       u"Sprunggelenksdistorsion"};

struct ComplaintSample {
    QStringView description;
    int level;
    double x, y;  // relative to the body picture
};
inline constexpr std::array<ComplaintSample, 8> kComplaints{{
    {u"Nackenverspannung", 4, 0.36, 0.2},
    {u"Schulterschmerzen", 5, 0.3, 0.3},
    {u"Rückenschmerzen (LWS)", 6, 0.34, 0.55},
    {u"Knieschmerzen", 5, 0.4, 0.78},
    {u"Schulter hinten", 3, 0.66, 0.3},
    {u"Ischias", 7, 0.7, 0.55},
    {u"Wadenschmerzen", 4, 0.64, 0.86},
    {u"Ellenbogen (Tennisarm)", 5, 0.33, 0.42},
}};

struct WaitlistSample {
    QStringView availability;
    int minutes;
    QStringView note, urgency;
};
inline constexpr std::array<WaitlistSample, 3> kWaitlist{{
    {u"Montags und mittwochs ab 16 Uhr", 60, u"Möchte möglichst zeitnah starten.", u"high"},
    {u"Dienstag- und Donnerstagvormittag", 30, u"Nur vormittags, danach Schicht.", u"normal"},
    {u"Freitags ab 14 Uhr, sonst flexibel", 60, u"", u"normal"},
}};

// Patients whose therapy is finished.
inline constexpr std::array<int, 6> kCompletedPositions{31, 32, 34, 35, 37, 38};

// Short names of the treatments a demo therapist offers.
inline const QStringList kOfferedShortNames{u"KG"_qs,     u"KGG"_qs,    u"MT"_qs, u"MLD-30"_qs, u"MLD-45"_qs,
                                            u"KG-ZNS"_qs, u"KG-PNF"_qs, u"WT"_qs, u"EL"_qs,     u"MA"_qs};

// Statutory billing: the health insurers a practice imports, the position number and tariff price of the
// treatments it bills to them, and the doctor numbers of the two finished statutory series.
// The practice's own institution code (a physiotherapy practice in Baden-Württemberg).
inline constexpr QStringView kPracticeIk = u"260812342";

struct InsurerSample {
    QStringView name, ik, vknr;
};
inline constexpr std::array<InsurerSample, 4> kInsurers{{
    {u"AOK Baden-Württemberg", u"108018007", u"52101"},
    {u"Techniker Krankenkasse", u"101575519", u"15401"},
    {u"BARMER", u"104940005", u"18401"},
    {u"DAK-Gesundheit", u"105830016", u"48401"},
}};

struct PositionSample {
    QStringView shortName, positionNumber;
    qint64 tariffCents;
};
inline constexpr std::array<PositionSample, 7> kPositions{{
    {u"KG", u"X0501", 2867},
    {u"KGG", u"X0601", 5526},
    {u"MT", u"X1201", 3290},
    {u"MLD-30", u"X0201", 3592},
    {u"MLD-45", u"X0202", 5388},
    {u"KG-ZNS", u"X0708", 4853},
    {u"MA", u"X0106", 2085},
}};

// One finished statutory series: diagnosis with its ICD-10 code and indication key, the prescribing
// doctor's site and doctor numbers, the patient's insurance number, and whether the patient paid the
// co-payment (else the prescription is exempt from it).
struct StatutorySeriesSample {
    QStringView diagnosis, icd10, indicationKey, bsnr, lanr, insuranceNumber;
    bool coPaymentCollected;
};
inline constexpr std::array<StatutorySeriesSample, 2> kStatutorySeries{{
    {u"Lumbago", u"M54.5", u"WS2", u"521234500", u"123456701", u"A123456780", true},
    {u"Gonarthrose", u"M17.1", u"EX2", u"521987600", u"765432101", u"B987654326", false},
}};

}  // namespace halvex::demo
