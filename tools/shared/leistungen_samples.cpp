/*
 * Fills a LeistungenViewModel with a fixed services catalogue and records what the view asks for.
 * The kind first selects plain lists of treatments, blocks, positions and therapists, which then
 * go out as one-value streams. The callbacks change nothing in these lists; they write properties
 * on the parent object, where a test can read them. Without a parent the callbacks still answer,
 * but nothing is recorded.
 */
#include "leistungen_samples.h"

#include "sample_streams.h"
#include "ui/office/screens/leistungen/leistungen_view_model.h"

#include <QPointer>

namespace halvex::samples {

namespace {

// Minutes and cents are whole numbers. Without a type argument the entry is physiotherapy;
// `roomOnly` marks one that needs no therapist.
Treatment treatment(qint64 id, const char16_t* name, const char16_t* shortName, qint64 minutes, qint64 cents,
                    const char16_t* type = u"physiotherapie", bool initial = false, bool roomOnly = false) {
    Treatment t{.id = id, .name = QString::fromUtf16(name), .duration = minutes, .officeId = 1,
                .withoutTherapist = roomOnly, .priceCents = cents, .initialConsultation = initial,
                .therapyType = QString::fromUtf16(type)};
    // Null means no short name and leaves the field unset; fromUtf16 would turn it into an empty
    // text.
    if (shortName) t.shortName = QString::fromUtf16(shortName);
    return t;
}

// Roles are one text separated by commas, so "heilpraktiker,physiotherapist" gives a therapist two
// roles.
Therapist therapist(qint64 id, const char16_t* first, const char16_t* last, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = QString::fromUtf16(last);
    t.roles = QString::fromUtf16(roles);
    return t;
}

// The fee schedule is fixed, so only the code varies. `block` must be the id of a block in the
// same sample, or the position belongs to nothing.
HeilpraktikerServiceBlockItem item(qint64 id, qint64 block, const char16_t* code, const char16_t* name, qint64 cents,
                                   qint64 order) {
    return {.id = id, .blockId = block, .officeId = 1, .type = u"GOÄ"_qs, .code = QString::fromUtf16(code),
            .name = QString::fromUtf16(name), .priceCents = cents, .sortOrder = order};
}

}  // namespace

QObject* sampleLeistungenViewModel(const QString& kind, QObject* parent) {
    LeistungenViewModel::Dependencies d;
    const bool readOnly = kind == u"readonly";
    // "readonly" differs from "all" in permissions only. From here on the data is chosen by
    // `data`, so both show the same catalogue.
    const QString data = readOnly ? u"all"_qs : kind;
    // Any kind without a branch below, "empty" among them, leaves these four lists empty.
    std::vector<Treatment> treatments;
    std::vector<HeilpraktikerServiceBlock> blocks;
    std::vector<HeilpraktikerServiceBlockItem> items;
    std::vector<Therapist> therapists;
    if (data == u"all") {
        treatments = {treatment(1, u"Krankengymnastik", u"KG", 20, 2850),
                      treatment(2, u"Manuelle Therapie", u"MT", 25, 3240),
                      treatment(3, u"Manuelle Lymphdrainage 45 Minuten", u"MLD45", 45, 4880),
                      treatment(4, u"Befunderhebung und Erstgespräch", u"EB", 30, 3500, u"physiotherapie", true),
                      treatment(5, u"Fangopackung", u"Fango", 20, 1450, u"physiotherapie", false, true),
                      treatment(6, u"Krankengymnastik am Gerät", u"KGG", 60, 4600, u"sporttherapie"),
                      treatment(7, u"Rückenfit im Kleingruppentraining", u"RF", 45, 1800, u"sporttherapie")};
        blocks = {HeilpraktikerServiceBlock{.id = 11, .name = u"Erstbehandlung Naturheilkunde"_qs, .officeId = 1},
                  HeilpraktikerServiceBlock{.id = 12, .name = u"Akupunktur-Sitzung"_qs, .officeId = 1}};
        // The order starts again at 0 in each block: positions 21 and 22 belong to block 11,
        // positions 23 and 24 to block 12.
        items = {item(21, 11, u"3", u"Eingehende Beratung, auch telefonisch", 2011, 0),
                 item(22, 11, u"8", u"Ganzkörperstatus", 3485, 1),
                 item(23, 12, u"269", u"Akupunktur zur Schmerzbehandlung, je Sitzung", 2681, 0),
                 item(24, 12, u"1", u"Beratung, auch telefonisch", 1072, 1)};
        therapists = {therapist(1, u"Eva", u"Schäfer", u"physiotherapist"),
                      therapist(2, u"Jonas", u"Becker", u"sport_therapist"),
                      therapist(3, u"Miriam", u"Öztürk", u"heilpraktiker,physiotherapist")};
    } else if (data == u"sport") {
        // The same two entries, with the same ids 6 and 7, as in "all", so a tag such as
        // "treatment_6" means the same treatment in both.
        treatments = {treatment(6, u"Krankengymnastik am Gerät", u"KGG", 60, 4600, u"sporttherapie"),
                      treatment(7, u"Rückenfit im Kleingruppentraining", u"RF", 45, 1800, u"sporttherapie")};
        therapists = {therapist(2, u"Jonas", u"Becker", u"sport_therapist")};
    }
    // Empty lists are sent too, so the view model learns that there is nothing instead of waiting
    // for a first value.
    d.treatments = holding(treatments);
    d.serviceBlocks = holding(blocks);
    d.serviceBlockItems = holding(items);
    d.therapists = holding(therapists);
    Office office;
    // Compares `data`, not `kind`, so "readonly" has rooms as well.
    office.id = 1, office.roomManagementEnabled = data == u"all";
    d.office = holding(std::optional<Office>(office));
    d.permissions = holding(readOnly ? OfficePermissions::resolve(UserRole::receptionist, std::nullopt)
                                     : OfficePermissions::admin());
    // The callbacks live in the view model and may run when the parent is already being destroyed;
    // the QPointer then reads null and they skip the record.
    QPointer<QObject> counter(parent);
    // The tag says what would have been opened: "treatment_3" for an existing entry,
    // "new_sporttherapie" for a new one of that type, and "new_physiotherapie" if no type is
    // given. An entry without an id shows as 0.
    d.openTreatment = [counter](QObject*, std::optional<Treatment> t, std::optional<QString> type) {
        if (counter)
            counter->setProperty("openedTag", t ? u"treatment_"_qs + QString::number(t->id.value_or(0))
                                                : u"new_"_qs + type.value_or(u"physiotherapie"_qs));
    };
    // Writes to the same property as openTreatment, so it holds only the last request of either
    // kind, for instance "service_block_11" or "new_block".
    d.openServiceBlock = [counter](QObject*, std::optional<HeilpraktikerServiceBlock> b) {
        if (counter)
            counter->setProperty("openedTag", b ? u"service_block_"_qs + QString::number(b->id.value_or(0))
                                                : u"new_block"_qs);
    };
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    // Both imports raise the same counter and report 0 imported treatments, so a test sees that an
    // import ran but not which.
    d.importDefaultTreatments = [counter](std::vector<Treatment>, qint64) -> QCoro::Task<int> {
        if (counter) counter->setProperty("importCalls", counter->property("importCalls").toInt() + 1);
        co_return 0;
    };
    d.importDefaultSportTherapies = [counter](qint64, std::vector<Treatment>) -> QCoro::Task<int> {
        if (counter) counter->setProperty("importCalls", counter->property("importCalls").toInt() + 1);
        co_return 0;
    };
    // Reports success, yet the treatment feed keeps its value, so the deleted entry stays in the
    // list. What was deleted is read from "deletedTag".
    d.deleteTreatment = [counter](qint64 id) -> QCoro::Task<bool> {
        if (counter) counter->setProperty("deletedTag", u"treatment_"_qs + QString::number(id));
        co_return true;
    };
    // Shares "deletedTag" with deleteTreatment; the prefix tells the two apart, which matters as
    // both use plain numbers.
    d.deleteServiceBlock = [counter](qint64 id) -> QCoro::Task<bool> {
        if (counter) counter->setProperty("deletedTag", u"service_block_"_qs + QString::number(id));
        co_return true;
    };
    return new LeistungenViewModel(std::move(d), parent);
}

}  // namespace halvex::samples
