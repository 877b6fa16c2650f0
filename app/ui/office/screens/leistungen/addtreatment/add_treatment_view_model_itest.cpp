// The treatment editor against the stand-in over a real encrypted cache: new entries with the duplicate
// check of their kind, and existing ones written back whole.
#include "ui/office/screens/leistungen/addtreatment/add_treatment_view_model.h"

#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Drives the treatment editor through the entity services and checks the rows that reach the
// backend, the toasts and the editor's own state. A device signs in as the practice's admin and
// loads the practice record and the treatment table before an editor is opened. Its editors report
// to the device's toast recorder and scripted discard dialog, so a device must outlive them. Tests
// fill the form through the text controllers, save, and compare with a new read from the backend.
// The members build on each other in order: the client needs the practice, the sync stack needs
// client and database.
struct Device {
    Practice practice = createPractice(u"Praxis Behandlungen"_qs);
    TestClient client = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStack sync{*client, *local.db, TimerSource::system()};
    RecordingToasts toasts;
    QObject page;

    Device() { load(); }
    // Another device of that practice.
    explicit Device(Practice of) : practice(std::move(of)) { load(); }
    // Tests also call this later, to bring the cache up to what another device has written
    // meanwhile.
    void load() {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.loadTable(u"treatment"_qs)));
    }
    // The body runs while the members still exist, so work pending on the event loop gets time to
    // finish before the sync stack, client and database go.
    ~Device() { spinFor(300); }

    // The returned entry carries the id under which tests find the row again. A failed write is
    // recorded as a failure, and the empty treatment keeps the helper from reading a missing
    // value.
    Treatment add(Treatment t) {
        t.officeId = practice.officeId;
        auto stored = await(sync.entities.add(std::move(t)));
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(Treatment{});
    }
    // How often the discard dialog was asked, and its answer.
    int discardAsked = 0;
    bool discardAnswer = false;

    std::unique_ptr<AddTreatmentViewModel> editor(std::optional<QString> kind, std::optional<Treatment> entry = std::nullopt) {
        auto d = AddTreatmentViewModel::entityDependencies(sync.entities, sync.office);
        d.toast = &toasts;
        // Counts each question and answers with the value discardAnswer has at that moment, so a
        // test can change the answer between two attempts to leave.
        d.discardDialog = [this]() -> QCoro::Task<std::optional<bool>> {
            ++discardAsked;
            co_return bool(discardAnswer);
        };
        auto vm = std::make_unique<AddTreatmentViewModel>(std::move(kind), std::move(entry), std::move(d));
        vm->attachContext(&page);
        // Without this wait a test could read roomManagementEnabled while it still holds its
        // default of false.
        await(vm->loaded());
        return vm;
    }
    Json remote() {
        return await(client->from(u"treatment"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    }
    // Gives the first match in id order, or a JSON null when no row has the name; is_object()
    // tells the two apart.
    Json remoteNamed(const char* name) {
        for (const Json& row : remote())
            if (row["name"] == name) return row;
        return nullptr;
    }
};

TEST(AddTreatmentItest, NewEntriesAreRefusedOnlyForALiveNameOfTheirKind) {
    Device device;
    // The stored name has a small first letter and a trailing space, the typed one a capital and a
    // leading space: they must still count as the same name.
    device.add({.name = u"krankengymnastik "_qs, .duration = 20});
    device.add({.name = u"KGG"_qs, .duration = 60});
    device.add({.name = u"Massage"_qs, .duration = 20, .deleted = true});
    const auto create = [&](std::optional<QString> kind, const QString& name) {
        // Cleared for each attempt, so the expectations below see the toasts of one save alone.
        device.toasts.shown.clear();
        auto vm = device.editor(std::move(kind));
        vm->name()->setText(name);
        vm->duration()->setText(u"30"_qs);
        return await(vm->saveTreatment());
    };
    EXPECT_FALSE(create(std::nullopt, u" Krankengymnastik"_qs));
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, u"Eine Behandlung mit diesem Namen existiert bereits."_qs}}));
    // Another kind, and a deleted entry, do not block; the toasts say "Behandlung" for both kinds.
    EXPECT_TRUE(create(u"sporttherapie"_qs, u"KGG"_qs));
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Behandlung KGG erfolgreich erstellt"_qs}}));
    EXPECT_TRUE(create(u"physiotherapie"_qs, u"Massage"_qs));
    int sportKgg = 0;
    for (const Json& row : device.remote()) sportKgg += row["name"] == "KGG" && row["therapy_type"] == "sporttherapie";
    EXPECT_EQ(sportKgg, 1);
}

TEST(AddTreatmentItest, ANewEntryIsStoredFromTheFormsTexts) {
    Device device;
    // The device read its practice record when it was built, so a setting changed at the backend
    // must be loaded again before the editor opens.
    await(serviceClient()->from(u"office"_qs).update(Json{{"room_management_enabled", true}}).eq(u"id"_qs, device.practice.officeId).execute());
    await(device.sync.office.initialLoadFromRemote());
    auto vm = device.editor(u"physiotherapie"_qs);
    EXPECT_TRUE(vm->state().roomManagementEnabled);
    EXPECT_EQ(vm->heroTag(), u"treatment_null"_qs);
    EXPECT_EQ(vm->state().title(), u"Behandlung erstellen"_qs);
    vm->name()->setText(u"  Fango  "_qs);
    // A blank short name is stored as an empty text, while the empty BG price below is stored as
    // null.
    vm->shortName()->setText(u" "_qs);
    vm->duration()->setText(u"20"_qs);
    // Amounts are read in German notation: "12,5" gives 1250 cents, and in "1.234,56" the dot
    // groups thousands, giving 123456 cents.
    vm->price()->setText(u"12,5"_qs);
    vm->bgPrice()->setText(u""_qs);
    vm->selfPayPrice()->setText(u"1.234,56"_qs);
    vm->updateWithoutTherapist(true);
    vm->updateInitialConsultation(true);
    // Two presses: one save.
    auto first = vm->saveTreatment();
    EXPECT_FALSE(await(vm->saveTreatment()));
    EXPECT_TRUE(await(std::move(first)));
    const Json row = device.remoteNamed("Fango");
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row["short_name"], "");
    EXPECT_EQ(row["duration"], 20);
    EXPECT_EQ(row["price_cents"], 1250);
    EXPECT_TRUE(row["bg_price_cents"].is_null());
    EXPECT_EQ(row["self_pay_price_cents"], 123456);
    EXPECT_TRUE(row["duration_private"].is_null());
    EXPECT_TRUE(row["position_number"].is_null());
    EXPECT_TRUE(row["without_therapist"].get<bool>());
    EXPECT_TRUE(row["initial_consultation"].get<bool>());
    EXPECT_EQ(row["therapy_type"], "physiotherapie");
}

// Leaving asks only with unsaved input: typed text, a switch; not after the entry was stored.
TEST(AddTreatmentItest, LeavingWithUnsavedInputAsks) {
    Device device;
    auto vm = device.editor(u"physiotherapie"_qs);
    // Runs the guard that decides about leaving the page; true means the page may close.
    const auto leave = [&] { return await((*vm->discardGuard())()); };
    EXPECT_FALSE(vm->hasUnsavedChanges());
    EXPECT_TRUE(leave());
    EXPECT_EQ(device.discardAsked, 0);
    vm->name()->setText(u"Fango"_qs);
    EXPECT_TRUE(vm->hasUnsavedChanges());
    EXPECT_FALSE(leave()) << "Abbrechen stays";
    device.discardAnswer = true;
    EXPECT_TRUE(leave()) << "Verwerfen leaves";
    EXPECT_EQ(device.discardAsked, 2);
    // The name alone cannot be saved, since a form without minutes is refused; the duration makes
    // the save go through and the stored form the new point of comparison.
    vm->duration()->setText(u"20"_qs);
    ASSERT_TRUE(await(vm->saveTreatment()));
    EXPECT_FALSE(vm->hasUnsavedChanges());
    EXPECT_TRUE(leave());
    EXPECT_EQ(device.discardAsked, 2);

    // An existing entry: a switch counts, and switching it back is no change.
    auto edit = device.editor(std::nullopt, device.remoteNamed("Fango").is_object()
                                                ? std::optional(Treatment::fromJson(device.remoteNamed("Fango")))
                                                : std::nullopt);
    EXPECT_FALSE(edit->hasUnsavedChanges());
    // Switched there and back, the form equals the stored one again. This holds because texts and
    // switches are compared by value; a flag set on the first edit would still report a change.
    edit->updateInitialConsultation(!edit->state().initialConsultation);
    EXPECT_TRUE(edit->hasUnsavedChanges());
    edit->updateInitialConsultation(!edit->state().initialConsultation);
    EXPECT_FALSE(edit->hasUnsavedChanges());
}

// Checks that hold for every way of saving, not only for the page's button; the position number as typed.
TEST(AddTreatmentItest, ARefusedFieldStoresNothingAndThePositionNumberIsStoredTrimmed) {
    Device device;
    struct Case {
        const char* name;
        QString duration, price, bgPrice;
    };
    // Each case spoils one field and leaves the others valid, so a refusal can be traced to that
    // field.
    const Case refused[] = {
        {"no minutes", u"0"_qs, u"12,50"_qs, u""_qs},
        {"a price of letters", u"20"_qs, u"zwölf"_qs, u""_qs},
        {"a BG price of letters", u"20"_qs, u"12,50"_qs, u"abc"_qs},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        auto vm = device.editor(u"physiotherapie"_qs);
        vm->name()->setText(u"Fango"_qs);
        vm->duration()->setText(c.duration);
        vm->price()->setText(c.price);
        vm->bgPrice()->setText(c.bgPrice);
        EXPECT_FALSE(await(vm->saveTreatment()));
        EXPECT_FALSE(vm->saving());
    }
    EXPECT_FALSE(device.remoteNamed("Fango").is_object());
    // A refused field shows no toast, unlike a duplicate name, which is reported by an error
    // toast.
    EXPECT_EQ(device.toasts.shown, std::vector<RecordedToast>{});

    auto vm = device.editor(u"physiotherapie"_qs);
    vm->name()->setText(u"Fango"_qs);
    vm->duration()->setText(u"20"_qs);
    vm->positionNumber()->setText(u"  X1501 "_qs);
    EXPECT_TRUE(await(vm->saveTreatment()));
    EXPECT_EQ(device.remoteNamed("Fango")["position_number"], "X1501");
}

TEST(AddTreatmentItest, AnExistingEntryIsWrittenBackWithWhatThePageDoesNotShow) {
    Device device;
    const Treatment other = device.add({.name = u"Manuelle Therapie"_qs, .duration = 25});
    // The values are picked to tell zero, null and untouched apart: a price of 0 cents, a BG price
    // that is cleared later, and a private duration and position number that must survive the
    // save.
    const Treatment kg = device.add({.name = u"Krankengymnastik"_qs, .shortName = u"KG"_qs, .duration = 20,
                                     .withoutTherapist = true, .durationPrivate = 25, .priceCents = 0,
                                     .bgPriceCents = 2300, .positionNumber = u"X0501"_qs});
    // The kind passed here contradicts the entry on purpose; the entry's own kind must win.
    auto vm = device.editor(u"sporttherapie"_qs, kg);
    // The entry's own kind; the room switch hidden without room management, its value kept.
    EXPECT_EQ(vm->state().therapyType, u"physiotherapie"_qs);
    EXPECT_FALSE(vm->state().roomManagementEnabled);
    EXPECT_EQ(vm->state().title(), u"Behandlung bearbeiten"_qs);
    EXPECT_EQ(vm->state().breadcrumbId(), u"treatment_"_qs + QString::number(*kg.id));
    EXPECT_EQ(vm->heroTag(), u"treatment_"_qs + QString::number(*kg.id));
    // A price of 0 cents appears as an empty field. Saved untouched it must still be 0 in the row,
    // whereas the BG price, emptied from 23,00, becomes null.
    EXPECT_EQ(vm->price()->text(), u""_qs);
    EXPECT_EQ(vm->bgPrice()->text(), u"23,00"_qs);
    EXPECT_EQ(vm->durationPrivate()->text(), u"25"_qs);
    EXPECT_EQ(vm->positionNumber()->text(), u"X0501"_qs);
    // Renaming to another entry's name is no new entry and is not refused.
    vm->name()->setText(other.name);
    vm->bgPrice()->setText(u" "_qs);
    EXPECT_TRUE(await(vm->saveTreatment()));
    EXPECT_TRUE(device.toasts.has(u"info"_qs, u"Behandlung Manuelle Therapie erfolgreich aktualisiert"_qs));
    // Looked up by id, because after the renaming two rows carry this name and a search by name
    // would return the other entry, which has the lower id.
    Json row;
    for (const Json& r : device.remote())
        if (r["id"] == *kg.id) row = r;
    EXPECT_EQ(row["name"], "Manuelle Therapie");
    EXPECT_EQ(row["duration_private"], 25);
    EXPECT_EQ(row["position_number"], "X0501");
    EXPECT_TRUE(row["without_therapist"].get<bool>());
    EXPECT_TRUE(row["bg_price_cents"].is_null());
    EXPECT_EQ(row["price_cents"], 0);
}

TEST(AddTreatmentItest, AFailedWriteKeepsThePageWithItsInput) {
    Device device;
    auto vm = device.editor(std::nullopt);
    vm->name()->setText(u"Lymphdrainage"_qs);
    vm->duration()->setText(u"45"_qs);
    {
        // The failure lasts for this block; the save after it runs on the same editor and must
        // succeed with the input that was kept.
        InjectedFailure refused(u"treatment"_qs, u"INSERT"_qs, device.practice.officeId);
        EXPECT_FALSE(await(vm->saveTreatment()));
    }
    EXPECT_EQ(device.toasts.of(u"error"_qs), QStringList{u"Behandlung Lymphdrainage konnte nicht gespeichert werden."_qs});
    EXPECT_FALSE(vm->saving());
    EXPECT_EQ(vm->name()->text(), u"Lymphdrainage"_qs);
    EXPECT_TRUE(await(vm->saveTreatment()));
}

// The short name and the position number hold nothing at the start; one desk gives the short name, the
// other the position number, each leaving the other field empty: both are kept, in either order.
TEST(AddTreatmentItest, TwoDesksFillingDifferentEmptyFieldsKeepBoth) {
    Device setup;
    for (const bool shortNameFirst : {true, false}) {
        SCOPED_TRACE(shortNameFirst ? "short name saved first" : "position number saved first");
        // Both rounds use the same practice, so each needs a name of its own for the lookup by
        // name to find its row.
        const Treatment stored = setup.add({.name = shortNameFirst ? u"Fango"_qs : u"Heißluft"_qs, .duration = 20});
        const Json before = setup.remoteNamed(stored.name.toUtf8().constData());
        ASSERT_TRUE(before["short_name"].is_null());
        ASSERT_TRUE(before["position_number"].is_null());
        // Both desks load after the entry exists and before either saves, so the second save
        // starts from a copy that lacks the first desk's value.
        Device front(setup.practice), back(setup.practice);
        auto a = front.editor(std::nullopt, *await(front.sync.entities.getConfig<Treatment>().dao->getById(*stored.id)));
        auto b = back.editor(std::nullopt, *await(back.sync.entities.getConfig<Treatment>().dao->getById(*stored.id)));
        // A null short name is shown as empty text. The desk that leaves it empty must not write
        // that emptiness over the other desk's "FA".
        EXPECT_EQ(a->shortName()->text(), QString());
        a->shortName()->setText(u"FA"_qs);
        b->positionNumber()->setText(u"X1501"_qs);
        for (AddTreatmentViewModel* vm : shortNameFirst ? std::vector{a.get(), b.get()} : std::vector{b.get(), a.get()})
            EXPECT_TRUE(await(vm->saveTreatment()));
        const Json row = setup.remoteNamed(stored.name.toUtf8().constData());
        EXPECT_EQ(row["short_name"], "FA") << "desk A's short name was overwritten";
        EXPECT_EQ(row["position_number"], "X1501") << "desk B's position number was overwritten";
        for (Device* d : {&front, &back}) {
            // Loads again so that the first desk to save also gets the value the other one wrote
            // after it.
            d->load();
            const std::optional<Treatment> cached = await(d->sync.entities.getConfig<Treatment>().dao->getById(*stored.id));
            ASSERT_TRUE(cached);
            EXPECT_EQ(cached->shortName, u"FA"_qs) << (d == &front ? "desk A" : "desk B");
            EXPECT_EQ(cached->positionNumber, u"X1501"_qs) << (d == &front ? "desk A" : "desk B");
            EXPECT_EQ(d->toasts.of(u"error"_qs).size(), 0u);
        }
    }
}

}  // namespace
}  // namespace halvex
