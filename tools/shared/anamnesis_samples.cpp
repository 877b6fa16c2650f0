/*
 * Supplies sample anamnesis forms and opens the form editor with them. One function builds a full
 * form whose fields are encoded into a single value, and the list function derives two variants
 * from copies of it. The editor function opens a new form, the sample form, or the sample form
 * with imported questions on top. A type registered with QML passes its calls on to that same
 * function.
 */
#include "anamnesis_samples.h"

#include "ui/office/screens/office/anamnesis/anamnesis_form_editor_view_model.h"

#include <QtQml/qqml.h>

namespace halvex::samples {

namespace {

// Labels come as UTF-16 literals because they hold umlauts, while ids are read as Latin-1 and
// should stay plain ASCII. Without a group the field belongs to none.
AnamnesisFormField field(const char* id, const char16_t* label, AnamnesisFieldType type, bool required = false,
                         QStringList options = {}, std::optional<QString> group = std::nullopt) {
    return AnamnesisFormField{.id = QString::fromLatin1(id), .label = QString::fromUtf16(label), .type = type,
                              .required = required, .options = std::move(options), .group = std::move(group)};
}

}  // namespace

AnamnesisForm sampleAnamnesisForm() {
    // Shared strings keep the group name identical in each field of a group, so a change of
    // wording cannot split one.
    const QString alltag = u"Beruf & Alltag"_qs, gesundheit = u"Gesundheit"_qs, sport = u"Sport"_qs;
    // The ids differ within the form, ending in _0 to _7. The types cover info, text, yesno,
    // multiselect, textarea, date, select and number, and the two choice types are the ones that
    // carry options.
    const std::vector<AnamnesisFormField> fields = {
        field("f1735480000000000_0", u"Bitte beantworten Sie die Fragen so genau wie möglich. Ihre Angaben bleiben in der Praxis.",
              AnamnesisFieldType::info),
        field("f1735480000000000_1", u"Welchen Beruf üben Sie aus?", AnamnesisFieldType::text, true, {}, alltag),
        field("f1735480000000000_2", u"Arbeiten Sie überwiegend im Sitzen?", AnamnesisFieldType::yesno, true, {}, alltag),
        field("f1735480000000000_3", u"Vorerkrankungen", AnamnesisFieldType::multiselect, false,
              {u"Bluthochdruck"_qs, u"Diabetes"_qs, u"Osteoporose"_qs, u"Rheuma"_qs, u"Asthma"_qs}, gesundheit),
        field("f1735480000000000_4", u"Welche Medikamente nehmen Sie regelmäßig?", AnamnesisFieldType::textarea, false, {},
              gesundheit),
        field("f1735480000000000_5", u"Datum der letzten Operation", AnamnesisFieldType::date, false, {}, gesundheit),
        field("f1735480000000000_6", u"Wie oft treiben Sie Sport?", AnamnesisFieldType::select, true,
              {u"Nie"_qs, u"Gelegentlich"_qs, u"Ein- bis zweimal pro Woche"_qs, u"Fast täglich"_qs}, sport),
        field("f1735480000000000_7", u"Wie viele Stunden pro Woche?", AnamnesisFieldType::number, false, {}, sport),
    };
    const Timestamp created = Timestamp::localFromParts(QDate(2025, 11, 3), QTime(8, 30));
    // The fields are stored encoded and not as a vector, so changing one later means encoding a
    // whole list again, as the sport form below does.
    return AnamnesisForm{.id = 1, .officeId = 1, .name = u"Erstanamnese Physiotherapie"_qs,
                         .fields = AnamnesisFormField::encode(fields), .showComplaints = true,
                         .defaultForType = u"physiotherapie"_qs, .createdAt = created, .updatedAt = created,
                         .deleted = false};
}

std::vector<AnamnesisForm> sampleAnamnesisForms() {
    // Starts as a copy, so whatever is not overwritten, such as showComplaints and the timestamps,
    // stays as in the base form.
    AnamnesisForm sport = sampleAnamnesisForm();
    sport.id = 2, sport.name = u"Sportanamnese"_qs, sport.defaultForType = u"sporttherapie"_qs;
    sport.fields = AnamnesisFormField::encode({field("f1735480000000001_0", u"Welche Sportart betreiben Sie?",
                                                     AnamnesisFieldType::text, true),
                                               field("f1735480000000001_1", u"Trainieren Sie für Wettkämpfe?",
                                                     AnamnesisFieldType::yesno)});
    AnamnesisForm old = sampleAnamnesisForm();
    // The fields hold text that is not valid JSON, so users of the list also meet a form whose
    // questions cannot be parsed. It is the default for no type.
    old.id = 3, old.name = u"Alter Bogen (Papier)"_qs, old.defaultForType = std::nullopt, old.fields = u"kein JSON"_qs;
    return {sampleAnamnesisForm(), sport, old};
}

void openSampleAnamnesisEditor(AnamnesisFormEditorViewModel& editor, const QString& kind) {
    // "new" opens the editor without a form. Any other kind, even an unknown one, opens the sample
    // form, and "imported" alone goes on to the import.
    if (kind == u"new") {
        editor.open(std::nullopt);
        return;
    }
    editor.open(sampleAnamnesisForm());
    if (kind != u"imported") return;
    // The editor hands out the ids for imported fields by index. Indexes 0 and 1 are used here,
    // and their ids replace the ones passed to field().
    const auto ids = editor.importIds();
    AnamnesisFormField insoles = field("", u"Tragen Sie Einlagen?", AnamnesisFieldType::yesno);
    insoles.id = ids(0);
    AnamnesisFormField sleep = field("", u"Wie schlafen Sie?", AnamnesisFieldType::select, false,
                                     {u"Gut"_qs, u"Unruhig"_qs, u"Schlecht"_qs}, u"Alltag"_qs);
    sleep.id = ids(1);
    // Two questions are taken over and three labels are reported as skipped, so the result of the
    // import has both parts to show.
    editor.applyImport({.fields = {insoles, sleep},
                        .skipped = {u"Name, Vorname"_qs, u"Geburtsdatum"_qs, u"Wo haben Sie Beschwerden?"_qs}});
}

void SampleAnamnesis::openEditor(QObject* editor, const QString& kind) {
    // qobject_cast gives null for a null pointer or another type, and the call then does nothing.
    if (auto* e = qobject_cast<AnamnesisFormEditorViewModel*>(editor)) openSampleAnamnesisEditor(*e, kind);
}

// Has to run before QML that imports HalvexSamples 1.0 is loaded, or the type is unknown there.
void registerAnamnesisSamples() { qmlRegisterType<SampleAnamnesis>("HalvexSamples", 1, 0, "SampleAnamnesis"); }

}  // namespace halvex::samples
