// The invoice editor's rules without services: which appointments and which draft it takes, the
// default lines, the fingerprint and the suggestions.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"

#include "data/billing/invoice_rules.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex::invoice_editor {
namespace {

// Every fixture date lies in 2025 at 9:00 local time unless an hour is given, so month and day
// alone decide which of two invoices is newer or which appointment comes first.
Timestamp day(int month, int d, int hour = 9) {
    return Timestamp::localFromParts(QDate(2025, month, d), QTime(hour, 0));
}

// The accident insurance and self-pay prices stay unset unless given, which lets a case check the
// fallback to priceCents: MT has no self-pay price and is billed to a self-payer at 3000.
Treatment treatment(const char16_t* name, qint64 price, std::optional<qint64> bg = {},
                    std::optional<qint64> self = {}) {
    Treatment t;
    t.name = QString::fromUtf16(name), t.priceCents = price, t.bgPriceCents = bg, t.selfPayPriceCents = self;
    return t;
}

// The status is the raw text the rules compare. The start matters to the no-show cases, because
// the appointment's date becomes part of the line text and so of the sort order.
AppointmentWithDetails appt(qint64 id, const char* status, std::vector<Treatment> treatments = {},
                            Timestamp start = day(1, 15)) {
    AppointmentWithDetails a;
    a.appointment.id = id, a.appointment.status = QString::fromUtf8(status), a.appointment.start = start;
    a.treatments = std::move(treatments);
    return a;
}

// The lines carry neither an item id nor an appointment id, so a test that needs one sets it
// afterwards.
std::vector<InvoiceLineDraft> lines(std::initializer_list<std::tuple<const char16_t*, qint64, qint64>> l) {
    std::vector<InvoiceLineDraft> out;
    for (const auto& [d, q, p] : l)
        out.push_back({.description = QString::fromUtf16(d), .quantity = q, .unitPriceCents = p});
    return out;
}

// The type follows from the prescription: with one it is "prescription", with std::nullopt it is
// "without_prescription". Tests for storno and no-show drafts overwrite the type afterwards. The
// patient is 7 throughout, which the appointment draft tests rely on.
Invoice invoice(qint64 id, const char* status, Timestamp created, std::optional<qint64> prescription = 50) {
    Invoice i;
    i.id = id, i.patientId = 7, i.prescriptionId = prescription, i.status = QString::fromUtf8(status),
    i.createdAt = created;
    i.type = prescription ? u"prescription"_qs : u"without_prescription"_qs;
    return i;
}

// Billable is wider than having taken place: "canceledLate" passes isBillable but fails tookPlace,
// which is what later turns it into a fee line instead of a treatment line. A merely "requested"
// appointment counts as having taken place.
TEST(InvoiceEditorRules, BillableKeepsLateCancellationsAndNoShowsAndDropsPlainCancellations) {
    for (const char* s : {"planned", "completed", "requested", "canceledLate", "didNotShowUp"})
        EXPECT_TRUE(isBillable(appt(1, s).appointment)) << s;
    for (const char* s : {"canceledByOffice", "canceledByPatient"})
        EXPECT_FALSE(isBillable(appt(1, s).appointment)) << s;
    // A completed appointment is billable by itself, so each flag is tested as the sole reason for
    // leaving it out. That is why nonBillable is reset before deleted is set.
    Appointment excluded = appt(1, "completed").appointment;
    excluded.nonBillable = true;
    EXPECT_FALSE(isBillable(excluded));
    excluded.nonBillable = false, excluded.deleted = true;
    EXPECT_FALSE(isBillable(excluded));
    EXPECT_FALSE(tookPlace(appt(1, "canceledLate").appointment));
    EXPECT_TRUE(tookPlace(appt(1, "requested").appointment));
}

TEST(InvoiceEditorRules, OnlyADraftIsContinuedTheNewestOne) {
    struct Case {
        const char* name;
        std::vector<Invoice> invoices;
        std::optional<qint64> expected;
    };
    // The status is "draft" and the prescription matches, so the type is the one thing that can
    // exclude this invoice. The blanks and the capital letter check that the type is trimmed and
    // lower-cased first.
    Invoice storno = invoice(5, "draft", day(3, 1));
    storno.type = u" Storno "_qs;
    Invoice deleted = invoice(6, "draft", day(3, 1));
    deleted.deleted = true;
    // In the first case the paid invoice from March is newer, yet the draft from January wins, so
    // the status is checked before the date. Its status " Draft " also shows that blanks and case
    // do not count.
    const std::vector<Case> cases{
        {"a draft beside a newer paid one", {invoice(1, "paid", day(3, 1)), invoice(2, " Draft ", day(1, 1))}, 2},
        {"the newer of two drafts", {invoice(1, "draft", day(1, 1)), invoice(2, "draft", day(2, 1))}, 2},
        {"an issued invoice is not reopened", {invoice(1, "issued", day(1, 1))}, std::nullopt},
        {"a cancelled invoice is not reopened", {invoice(1, "cancelled", day(1, 1))}, std::nullopt},
        {"storno and deleted drafts are left out", {storno, deleted}, std::nullopt},
        {"a draft of another prescription", {invoice(1, "draft", day(1, 1), 51)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = findExistingInvoice(c.invoices, 50);
        // The id is itself optional, so both branches give the same type and "nothing found"
        // compares directly with std::nullopt.
        EXPECT_EQ(found ? found->id : std::nullopt, c.expected);
    }
}

TEST(InvoiceEditorRules, AppointmentDraftsMatchTheirAppointmentsAsSets) {
    Invoice matching = invoice(1, "draft", day(1, 1), std::nullopt);
    // The list is unordered and holds 1 twice. As a set it is {1, 3}, so it matches that request
    // but neither the larger {1, 3, 4} nor the smaller {1}.
    matching.notes = u"{\"appointment_ids\":[3,1,1]}"_qs;
    EXPECT_EQ(findExistingInvoiceForAppointments({matching}, 7, {1, 3})->id, 1);
    EXPECT_FALSE(findExistingInvoiceForAppointments({matching}, 7, {1, 3, 4}));
    EXPECT_FALSE(findExistingInvoiceForAppointments({matching}, 7, {1}));
    EXPECT_FALSE(findExistingInvoiceForAppointments({matching}, 8, {1, 3}));
    EXPECT_FALSE(findExistingInvoiceForAppointments({matching}, std::nullopt, {1, 3}));
    // Patient, type and metadata still match here; the prescription id alone rules the draft out,
    // even though the type remains "without_prescription".
    Invoice withPrescription = matching;
    withPrescription.prescriptionId = 50;
    EXPECT_FALSE(findExistingInvoiceForAppointments({withPrescription}, 7, {1, 3}));

    Invoice noShow = invoice(2, "draft", day(1, 1), std::nullopt);
    noShow.type = u"no_show"_qs;
    // The repeated 9 collapses to one appointment, so the draft still counts as listing 9 alone.
    noShow.notes = encodeInvoiceMetadata({9, 9});
    EXPECT_EQ(findExistingNoShowInvoice({noShow}, 9)->id, 2);
    // With two different appointments in the metadata the draft belongs to neither of them, so
    // both lookups must fail.
    Invoice two = noShow;
    two.notes = encodeInvoiceMetadata({9, 10});
    EXPECT_FALSE(findExistingNoShowInvoice({two}, 9));
    EXPECT_FALSE(findExistingNoShowInvoice({two}, 10));
    Invoice otherCase = noShow;
    otherCase.type = u"No_Show"_qs;  // the type compares exactly
    EXPECT_FALSE(findExistingNoShowInvoice({otherCase}, 9));
}

TEST(InvoiceEditorRules, TreatmentLinesGroupByNameAndPriceOrElseComeFromThePrescription) {
    const Treatment kg = treatment(u"KG", 2500, 3100, 2800);
    const Treatment mt = treatment(u"MT", 3000);
    PrescriptionWithDetails prescription;
    // These two names check the clean-up of prescription texts: the padded one is trimmed, and the
    // blank one becomes "Behandlung" instead of giving a line without text.
    prescription.treatments = {treatment(u" Lymphdrainage ", 4000), treatment(u"  ", 1500)};
    struct Case {
        const char* name;
        std::vector<AppointmentWithDetails> appointments;
        bool withPrescription;
        bool heilpraktikerLinesEmpty;
        std::optional<QString> insuranceType;
        QString expected;
    };
    // Each expected text is a fingerprint of the built lines. In the first case three appointments
    // with KG and MT give quantity 3 each, and KG leads although MT was linked first. Without
    // linked treatments the quantity is the number of appointments, so four of them give 4 for
    // every prescription treatment. A blank treatment name on an appointment gives no line, as the
    // code-unit case shows.
    const std::vector<Case> cases{
        {"grouped and sorted",
         {appt(1, "completed", {mt, kg}), appt(2, "completed", {kg, mt}), appt(3, "planned", {kg, mt})},
         false,
         true,
         std::nullopt,
         u"KG|3|2500;MT|3|3000"_qs},
        {"accident insurance price",
         {appt(1, "completed", {kg})},
         false,
         true,
         u"professionalAssociation"_qs,
         u"KG|1|3100"_qs},
        {"self-pay price, and the list price without one",
         {appt(1, "completed", {kg, mt})},
         false,
         true,
         u"selfPayer"_qs,
         u"KG|1|2800;MT|1|3000"_qs},
        {"one name at two prices",
         {appt(1, "completed", {kg}), appt(2, "completed", {treatment(u"KG", 2600)})},
         false,
         true,
         std::nullopt,
         u"KG|1|2500;KG|1|2600"_qs},
        {"code-unit order",
         {appt(1, "completed", {treatment(u"b", 1), treatment(u"Ä", 1), treatment(u"B", 1), treatment(u" ", 1)})},
         false,
         true,
         std::nullopt,
         u"B|1|1;b|1|1;Ä|1|1"_qs},
        {"the prescription's treatments",
         {appt(1, "completed"), appt(2, "completed"), appt(3, "completed"), appt(4, "completed")},
         true,
         true,
         std::nullopt,
         u"Lymphdrainage|4|4000;Behandlung|4|1500"_qs},
        {"a general line",
         {appt(1, "completed"), appt(2, "completed"), appt(3, "completed"), appt(4, "completed")},
         false,
         true,
         std::nullopt,
         u"Physiotherapeutische Behandlung|4|0"_qs},
        {"no general line beside Heilpraktiker lines", {appt(1, "completed")}, false, false, std::nullopt, QString()},
        {"no appointments", {}, true, true, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto built = buildDefaultItems(c.heilpraktikerLinesEmpty, c.appointments,
                                             c.withPrescription ? &prescription : nullptr, c.insuranceType);
        EXPECT_EQ(itemsFingerprint(built), c.expected);
        // The fingerprint leaves ids out, so it could not reveal a default line that wrongly
        // points to a stored item or an appointment; this needs its own check.
        for (const InvoiceLineDraft& l : built) EXPECT_FALSE(l.itemId || l.appointmentId);
    }
}

TEST(InvoiceEditorRules, InsuranceTypeIsThePrescriptionsWhenSetElseThePatients) {
    PrescriptionWithDetails p;
    Patient patient;
    patient.insuranceType = u"selfPayer"_qs;
    EXPECT_EQ(insuranceTypeFor(&p, &patient), u"selfPayer"_qs);
    // An insured type made of blanks counts as not set, so the patient's type still applies.
    p.prescription.insuredType = u" "_qs;
    EXPECT_EQ(insuranceTypeFor(&p, &patient), u"selfPayer"_qs);
    p.prescription.insuredType = u"professionalAssociation"_qs;
    EXPECT_EQ(insuranceTypeFor(&p, &patient), u"professionalAssociation"_qs);
    // Both pointers may be null; the result is then none, not an empty text.
    EXPECT_EQ(insuranceTypeFor(nullptr, nullptr), std::nullopt);
}

TEST(InvoiceEditorRules, HeilpraktikerHomeVisitAndNoShowLines) {
    auto item = [](qint64 appointment, const char16_t* type, const char16_t* code, const char16_t* name, qint64 price,
                   bool analog = false) {
        return AppointmentHeilpraktikerItem{.appointmentId = appointment,
                                            .type = QString::fromUtf16(type),
                                            .code = QString::fromUtf16(code),
                                            .name = QString::fromUtf16(name),
                                            .priceCents = price,
                                            .isAnalog = analog};
    };
    // This item has the same text and price as the live "Anamnese" on appointment 1. If deleted
    // items were counted, that line would show quantity 2 instead of 1.
    AppointmentHeilpraktikerItem gone = item(2, u"GebüH", u"1", u"Anamnese", 2000);
    gone.deleted = true;
    // First-seen order, not sorted; the same item on two appointments is one line of two.
    EXPECT_EQ(itemsFingerprint(groupHeilpraktikerItems({item(1, u"GOÄ", u"5", u"Untersuchung", 1072, true),
                                                        item(1, u"GebüH", u"1", u"Anamnese", 2000), gone,
                                                        item(2, u"GOÄ", u"5", u"Untersuchung", 1072, true)})),
              u"analog GOÄ 5 – Untersuchung|2|1072;GebüH 1 – Anamnese|1|2000"_qs);

    Office office;
    AppointmentWithDetails visit = appt(1, "completed");
    visit.appointment.homeVisit = true;
    // The same visit stands in the list twice and counts twice: home visits are counted per entry,
    // not per distinct id. The plain appointment between them adds nothing, so the quantity is 2.
    const std::vector<AppointmentWithDetails> visits{visit, appt(2, "completed"), visit};
    EXPECT_TRUE(buildHomeVisitFeeItems(visits, nullptr).empty());
    // A fee of 0 must give no line at all, just like a missing practice record.
    office.homeVisitFeeCents = 0;
    EXPECT_TRUE(buildHomeVisitFeeItems(visits, &office).empty());
    office.homeVisitFeeCents = 1500;
    EXPECT_EQ(itemsFingerprint(buildHomeVisitFeeItems(visits, &office)), u"Hausbesuch-Pauschale|2|1500"_qs);
    EXPECT_TRUE(buildHomeVisitFeeItems({appt(2, "completed")}, &office).empty());

    // Sorted by text, so by day of month first: 02.03. before 15.01.
    const std::vector<AppointmentWithDetails> missed{appt(1, "didNotShowUp", {}, day(1, 15)), appt(2, "completed"),
                                                     appt(3, "canceledLate", {}, day(3, 2))};
    EXPECT_TRUE(buildNoShowItems(missed, nullptr, &office).empty());  // no fee mode: no fee
    office.noShowFeeMode = u"fixed"_qs, office.noShowFeeCents = 2500;
    const auto fees = buildNoShowItems(missed, nullptr, &office);
    EXPECT_EQ(itemsFingerprint(fees),
              u"Ausfallhonorar für den Termin am 02.03.2025|1|2500;"
              u"Ausfallhonorar für den Termin am 15.01.2025|1|2500"_qs);
    // The first line is the one for 02.03., so it must carry id 3. A fee line keeps the link to
    // its appointment, unlike the treatment lines.
    EXPECT_EQ(fees[0].appointmentId, 3);
    // A percentage of the appointment's price under the prescription's insurance type.
    office.noShowFeeMode = u"percent"_qs, office.noShowFeePercent = 50;
    // The accident insurance price 3100 is the base, so 50 percent gives 1550; the list price 2500
    // would give 1250. The fixed fee of 2500 is still set on the office and must be ignored in
    // percent mode.
    PrescriptionWithDetails bg;
    bg.prescription.insuredType = u"professionalAssociation"_qs;
    EXPECT_EQ(itemsFingerprint(buildNoShowItems({appt(4, "didNotShowUp", {treatment(u"KG", 2500, 3100)}, day(1, 15))},
                                                &bg, &office)),
              u"Ausfallhonorar für den Termin am 15.01.2025|1|1550"_qs);
}

TEST(InvoiceEditorRules, FingerprintLeavesOutIdsAndAppointments) {
    auto l = lines({{u"KG", 2, 2500}, {u"MT", 1, 3000}});
    EXPECT_EQ(itemsFingerprint(l), u"KG|2|2500;MT|1|3000"_qs);
    // One line gets an item id and the other an appointment id, so both kinds are shown to leave
    // the text unchanged.
    l[0].itemId = 4, l[1].appointmentId = 9;
    EXPECT_EQ(itemsFingerprint(l), u"KG|2|2500;MT|1|3000"_qs);
    EXPECT_EQ(itemsFingerprint({}), QString());
}

TEST(InvoiceEditorRules, SuggestionsOfferBlocksThenUnusedTreatmentsThenTheCatalogueOfAHeilpraktiker) {
    InvoiceEditorState s;
    // The second block has no id and must be left out of the suggestions.
    s.serviceBlocks = {{.id = 3, .name = u"KG"_qs}, {.name = u"Ohne Id"_qs}};
    // "KG " with its trailing blank must still be recognised as used by the line "kg", and the
    // treatment with a blank name is not offered at all.
    s.treatments = {treatment(u"KG ", 2500), treatment(u"MT", 3000, 3500), treatment(u" ", 100)};
    // The first entry has a price range from 466 to 1072 and must be suggested at 1072.
    s.heilpraktikerCatalog = {
        {.type = u"GOÄ"_qs, .code = u"1"_qs, .name = u"Beratung"_qs, .priceMinCents = 466, .priceMaxCents = 1072},
        {.type = u"GebüH"_qs, .code = u"4"_qs, .name = u"Erhebung"_qs, .priceMaxCents = 1500}};
    s.patient = Patient{};
    s.patient->insuranceType = u"professionalAssociation"_qs;
    // Both texts are lower-case on purpose: the comparison with treatments and catalogue positions
    // works on normalised texts. The second one uses up the GebüH entry.
    const auto used = lines({{u"kg", 1, 2500}, {u"gebüh 4 – erhebung", 1, 1500}});
    auto labels = [](const std::vector<InvoiceItemSuggestion>& list) {
        QStringList out;
        for (const auto& x : list)
            out << x.label + u'|' + QString::number(x.unitPriceCents) + (x.serviceBlockId ? u"|block"_qs : QString());
        return out;
    };
    // The KG block is offered although a line "kg" exists, because being used filters treatments
    // and catalogue positions but not blocks. MT comes at 3500, the accident insurance price.
    // Without a Heilpraktiker among the therapists there is no catalogue entry.
    EXPECT_EQ(labels(autocompleteSuggestions(s, used)), (QStringList{u"KG|0|block"_qs, u"MT|3500"_qs}));
    AppointmentWithDetails hp;
    hp.therapist.roles = u"heilpraktiker"_qs;
    // One Heilpraktiker among the billed appointments is enough to open the catalogue.
    s.billableAppointments = {appt(1, "completed"), hp};
    EXPECT_EQ(labels(autocompleteSuggestions(s, used)),
              (QStringList{u"KG|0|block"_qs, u"MT|3500"_qs, u"GOÄ 1 – Beratung|1072"_qs}));
    // The prescription's insured type comes before the patient's.
    s.prescription = PrescriptionWithDetails{};
    s.prescription->prescription.insuredType = u"law"_qs;
    // With no lines in use the list starts with the KG block and the KG treatment, so MT stands at
    // index 2. The type "law" replaces the patient's accident insurance and brings MT back from
    // 3500 to 3000.
    EXPECT_EQ(labels(autocompleteSuggestions(s, {}))[2], u"MT|3000"_qs);
}

}  // namespace
}  // namespace halvex::invoice_editor
