/*
 * Builds view models for the rooms, accident insurer and document editor screens over records held
 * in memory. Each builder fills a MemoryTable, sends its rows once and hands the table's stream to
 * the view model's Dependencies, while wire binds the write functions to the same table. A write
 * from the screen thus changes the table, which sends its undeleted rows back through the stream.
 * The write functions share ownership of the table, so it outlives the builder that made it.
 */
#include "office_catalog_samples.h"

#include "ui/office/screens/accident_insurers/accident_insurers_view_model.h"
#include "ui/office/screens/office/documents/practice_document_editor_view_model.h"
#include "ui/office/screens/rooms/rooms_view_model.h"

#include <memory>

namespace halvex::samples {

namespace {

// A table of records in memory: writes change it and emit the live rows again, or are refused.
template <typename T>
struct MemoryTable {
    // Holds removed rows too, marked deleted; emitLive leaves them out.
    std::vector<T> rows;
    // Seeding and add draw from the same counter, so ids don't collide: four sample rooms take 100
    // to 103 and the first room added gets 104.
    qint64 nextId = 100;
    // While set, add answers nullopt and update and remove answer false, with the rows untouched
    // and nothing sent.
    bool refuse = false;
    // Replays, because the builders send the rows before the view model that listens to them
    // exists.
    Stream<std::vector<T>> live = Stream<std::vector<T>>::replaying();

    void emitLive() {
        std::vector<T> out;
        for (const T& r : rows)
            if (!r.deleted) out.push_back(r);
        live.add(out);
    }
    // The caller's id is overwritten, so the returned copy is the one that carries the id for
    // later updates and removals.
    std::optional<T> add(T record) {
        if (refuse) return std::nullopt;
        record.id = nextId++;
        rows.push_back(record);
        emitLive();
        return record;
    }
    // Replaces the whole record of the same id, not single fields; an unknown id answers false and
    // sends nothing.
    bool update(const T& record) {
        if (refuse) return false;
        for (T& r : rows)
            if (r.id == record.id) {
                r = record;
                emitLive();
                return true;
            }
        return false;
    }
    // Marks the row instead of erasing it, so removing the same id again still finds it and
    // answers true.
    bool remove(qint64 id) {
        if (refuse) return false;
        for (T& r : rows)
            if (r.id == id) {
                r.deleted = true;
                emitLive();
                return true;
            }
        return false;
    }
};

// Every kind but "readonly" gets admin rights, "failing" included, so there a write is refused by
// the table and not by missing rights.
Stream<OfficePermissions> rightsFor(const QString& kind) {
    auto s = Stream<OfficePermissions>::replaying();
    s.add(OfficePermissions::resolve(kind == u"readonly" ? UserRole::therapist : UserRole::admin, std::nullopt));
    return s;
}

// T has to be named by the caller, as in wire<Room>, while D is deduced. Each lambda captures the
// shared_ptr by value; that keeps the table alive for as long as the view model holds its
// functions.
template <typename T, typename D>
void wire(D& d, std::shared_ptr<MemoryTable<T>> table) {
    // The same office id as the sample rows carry.
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    d.add = [table](T r) -> QCoro::Task<std::optional<T>> { co_return table->add(std::move(r)); };
    // Dependencies types differ in what update returns: bool or UpdateResult. The declared type of
    // the member picks the branch at compile time, and the other one isn't instantiated. Both
    // ignore the second record passed to them.
    if constexpr (std::is_same_v<decltype(d.update), std::function<QCoro::Task<bool>(T, T)>>)
        d.update = [table](T r, T) -> QCoro::Task<bool> { co_return table->update(r); };
    else
        d.update = [table](T r, T) -> QCoro::Task<UpdateResult> {
            // Failed covers a refused write as well as an id not in the table.
            co_return table->update(r) ? UpdateResult::Updated : UpdateResult::Failed;
        };
    d.remove = [table](qint64 id) -> QCoro::Task<bool> { co_return table->remove(id); };
}

}  // namespace

// The rows are pushed directly and not through add, so "failing" still shows four rooms and
// nothing is sent until emitLive.
QObject* sampleRoomsViewModel(const QString& kind, QObject* parent) {
    auto table = std::make_shared<MemoryTable<Room>>();
    if (kind != u"empty")
        for (const char16_t* name : {u"Behandlungsraum 1", u"Behandlungsraum 2", u"Gerätetraining", u"Ärztezimmer"})
            table->rows.push_back(Room{.id = table->nextId++, .name = QString::fromUtf16(name), .officeId = 1});
    table->refuse = kind == u"failing";
    // Needed for "empty" as well: it sends an empty list, where leaving it out would send no list
    // at all.
    table->emitLive();
    RoomsViewModel::Dependencies d;
    d.rooms = table->live;
    d.permissions = rightsFor(kind);
    wire<Room>(d, table);
    return new RoomsViewModel(std::move(d), parent);
}

// Follows the same steps as the rooms builder, with seed as one more dependency.
QObject* sampleAccidentInsurersViewModel(const QString& kind, QObject* parent) {
    auto table = std::make_shared<MemoryTable<AccidentInsurer>>();
    auto insurer = [&](const char16_t* name, const char* ik, const char16_t* street, const char* number, const char* zip,
                       const char16_t* city, const char* email) {
        table->rows.push_back(AccidentInsurer{.id = table->nextId++, .officeId = 1, .name = QString::fromUtf16(name),
                                              .ik = QString::fromUtf8(ik), .street = QString::fromUtf16(street),
                                              .houseNumber = QString::fromUtf8(number), .zip = QString::fromUtf8(zip),
                                              .city = QString::fromUtf16(city), .email = QString::fromUtf8(email)});
    };
    if (kind != u"empty") {
        insurer(u"Berufsgenossenschaft Holz und Metall (BGHM)", "120590023", u"Isaac-Fulda-Allee", "18", "55124",
                u"Mainz", "rechnung@bghm.example");
        insurer(u"Berufsgenossenschaft der Bauwirtschaft (BG BAU)", "120291127", u"Hildegardstraße", "29/30", "10715",
                u"Berlin", "abrechnung@bgbau.example");
        insurer(u"Verwaltungs-Berufsgenossenschaft (VBG)", "120391245", u"Massaquoipassage", "1", "22305", u"Hamburg",
                "reha@vbg.example");
        insurer(u"Unfallkasse Baden-Württemberg", "120790017", u"Augsburger Straße", "700", "70329", u"Stuttgart", "");
        // The helper sets an email for each insurer, so it is cleared here to have one entry
        // without. This has to follow the last insurer call directly, as it acts on the last row.
        table->rows.back().email.reset();
    }
    table->refuse = kind == u"failing";
    table->emitLive();
    AccidentInsurersViewModel::Dependencies d;
    d.insurers = table->live;
    d.permissions = rightsFor(kind);
    wire<AccidentInsurer>(d, table);
    // Answers the count without touching the table, so the list stays as it was after an import.
    d.seed = [](Json) -> QCoro::Task<Json> { co_return Json(3); };
    return new AccidentInsurersViewModel(std::move(d), parent);
}

// The first two have a fileUrl and no content, the third content and no fileUrl. In the uploaded
// ones the type recurs as the file name in the URL, so change both together.
std::vector<OfficeDocument> sampleOfficeDocuments() {
    auto at = [](int day) { return Timestamp::localFromParts(QDate(2026, 3, day), QTime(10, 0)); };
    return {
        OfficeDocument{.id = 1, .officeId = 1, .type = u"general_1772355600000"_qs, .title = u"Anmeldebogen"_qs,
                       .fileUrl = u"http://127.0.0.1/storage/v1/object/public/documents/1/documents/general_1772355600000.pdf"_qs,
                       .version = u"1"_qs, .createdAt = at(1), .updatedAt = at(1)},
        OfficeDocument{.id = 2, .officeId = 1, .type = u"general_1773565200000"_qs, .title = u"Hausordnung der Praxis"_qs,
                       .fileUrl = u"http://127.0.0.1/storage/v1/object/public/documents/1/documents/general_1773565200000.pdf"_qs,
                       .version = u"1"_qs, .createdAt = at(15), .updatedAt = at(15)},
        OfficeDocument{.id = 3, .officeId = 1, .type = u"einwilligung"_qs, .title = u"Einwilligungserklärung"_qs,
                       .content = u"# Einwilligung in die Behandlung\nIch bin damit einverstanden, dass {{praxis}} meine Daten "
                                  "für die Behandlung speichert.\n- Befunde und Verordnungen\n- Termine und Rechnungen"_qs,
                       .version = u"ew-00000000"_qs, .createdAt = at(2), .updatedAt = at(2)},
    };
}

// Here kind is the document type and variant the state of the screen, which is why rightsFor gets
// variant.
QObject* samplePracticeDocumentEditorViewModel(const QString& kind, const QString& variant, QObject* parent) {
    auto table = std::make_shared<MemoryTable<OfficeDocument>>();
    // The row takes its type from kind, so the same wording is stored for whichever document the
    // editor opens.
    if (variant == u"own")
        table->rows.push_back(OfficeDocument{
            .id = table->nextId++, .officeId = 1, .type = kind, .title = u"Eigener Text"_qs,
            .content = u"# Unsere Hinweise zum Datenschutz\nDie {{praxis}} verarbeitet Ihre Daten nur für Ihre Behandlung.\n"
                       "- Verantwortlich: {{inhaber}}, {{anschrift}}\n- Kontakt: {{telefon}}, {{email}}"_qs,
            .version = u"ds-00000000"_qs});
    table->emitLive();
    Office office;
    office.id = 1, office.name = u"Physiotherapie am Stadtpark"_qs, office.invoiceOwnerName = u"Katrin Brandt"_qs;
    office.street = u"Parkstraße"_qs, office.houseNumber = u"12"_qs, office.zip = u"79098"_qs;
    office.city = u"Freiburg im Breisgau"_qs, office.phoneNumber = u"0761 2345670"_qs;
    office.email = u"praxis@physio-stadtpark.de"_qs, office.website = u"www.physio-stadtpark.de"_qs;
    PracticeDocumentEditorViewModel::Dependencies d;
    d.documents = table->live;
    d.office = Stream<std::optional<Office>>::replaying();
    // For "noPractice" the stream stays without a value, which differs from sending nullopt, a
    // practice known to be absent.
    if (variant != u"noPractice") d.office.add(std::optional<Office>(office));
    d.permissions = rightsFor(variant);
    wire<OfficeDocument>(d, table);
    // Alerts are confirmed at once without a dialog; the question about discarding changes still
    // goes to showDiscardChangesDialog.
    d.alert = [](DialogAlertArgs) -> QCoro::Task<std::optional<bool>> { co_return std::optional<bool>(true); };
    d.discardDialog = [] { return showDiscardChangesDialog([] {}); };
    return new PracticeDocumentEditorViewModel(kind, std::move(d), parent);
}

}  // namespace halvex::samples
