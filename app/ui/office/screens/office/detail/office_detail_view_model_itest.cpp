// The master-data edit screen against the stand-in over a real encrypted cache: one update with the
// checked fields (enciphered where the table requires), the local record replaced by the stored row,
// and no write for what the checks refuse.
#include "ui/office/screens/office/detail/office_detail_view_model.h"

#include "data/database/daos/office_dao.h"
#include "data/services/office/office_settings_writer.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using F = OfficeDetailField;

// One signed-in desk with its own encrypted cache and its own view model. `sync` refers to
// `client` and `local`, so it is declared after them: members are built in declaration order and
// destroyed in reverse.
struct DetailDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    int patches = 0;
    std::unique_ptr<OfficeDetailViewModel> vm;
    QObject screen;

    std::unique_ptr<AddressServiceImpl> address;
    QStringList focused;

    // The office has to be in the local cache before the view model is built, because the
    // constructor hands it the record read from the DAO. Loading later would leave the form
    // without an office.
    explicit DetailDevice(const QString& email, OfficePermissions rights, bool withAddress = false)
        : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        if (withAddress) address = std::make_unique<AddressServiceImpl>(*client);
        await(sync.office.initialLoadFromRemote());
        // Counts the PATCH requests to the office table and lets them go on, so a test can tell
        // "refused before sending" (0) from "sent once" (1).
        client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "PATCH" && r.path == u"/rest/v1/office") ++patches;
            co_return;
        });
        auto deps = OfficeDetailViewModel::writerDependencies(
            std::make_shared<OfficeSettingsWriter>(sync.entities, local.db->officeDao(), sync.office));
        // The rights are added before the view model exists, so the stream has to replay them to a
        // later listener.
        auto permissions = Stream<OfficePermissions>::replaying();
        permissions.add(rights);
        deps.permissions = permissions;
        deps.toast = &toasts;
        // Null unless the test asked for the address service.
        deps.address = address.get();
        vm = std::make_unique<OfficeDetailViewModel>(await(local.db->officeDao().getOffice()), std::nullopt,
                                                     std::move(deps));
        QObject::connect(vm.get(), &OfficeDetailViewModel::focusRequested, &screen,
                         [this](const QString& f) { focused << f; });
        vm->attachContext(&screen);
    }
    // Runs the event loop for 200 ms while the members still exist, so that work queued by the
    // last step can finish before what it refers to is destroyed.
    ~DetailDevice() { spinFor(200); }
    // Goes through the form's field, the same one the checks and the save read from.
    void type(F field, const QString& text) { vm->form()->field(field).setText(text); }
};

TEST(OfficeDetailViewModelItest, OneUpdateStoresTheCheckedFieldsAndReplacesTheLocalRecord) {
    const Practice practice = createPractice(u"Praxis Stamm"_qs);
    DetailDevice d(practice.adminEmail, OfficePermissions::admin());
    ASSERT_TRUE(d.vm->state().hasOffice());
    EXPECT_FALSE(d.vm->hasUnsavedChanges());

    // The blanks around the name here and around the IK below are deliberate: the stored row must
    // hold both without them.
    d.type(F::name, u" Physio am Markt "_qs);
    d.type(F::street, u"Marktplatz"_qs);
    d.type(F::houseNumber, u"3"_qs);
    d.type(F::zip, u"79098"_qs);
    d.type(F::city, u"Freiburg im Breisgau"_qs);
    d.type(F::invoiceIban, u"DE89 3704 0044 0532 0130 00"_qs);
    d.type(F::invoiceBic, u"COBADEFFXXX"_qs);
    d.type(F::ik, u" 123456789 "_qs);
    d.type(F::brandColor, u"#088177"_qs);
    EXPECT_TRUE(d.vm->hasUnsavedChanges());

    // Refused before anything is written, with the message under the field; the field's edit clears it.
    d.type(F::ik, u"12345678"_qs);
    // Eight digits are one short of the nine required. The save answers false and the reason
    // appears only in the form's error map.
    EXPECT_FALSE(await(d.vm->saveOffice()));
    EXPECT_EQ(d.vm->form()->errors(),
              (QVariantMap{{u"ik"_qs, u"Das Institutionskennzeichen (IK) muss aus genau 9 Ziffern bestehen."_qs}}));
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());
    EXPECT_EQ(d.patches, 0);

    d.type(F::ik, u" 123456789 "_qs);
    EXPECT_TRUE(d.vm->form()->errors().isEmpty());
    // Every refused field is marked at once.
    d.type(F::brandColor, u"#GGG"_qs);
    d.type(F::ik, u"12345"_qs);
    d.type(F::invoiceIban, u"DE00 1234"_qs);
    EXPECT_FALSE(await(d.vm->saveOffice()));
    // The whole map is compared, so an error on a field that passes its check would fail here too.
    EXPECT_EQ(d.vm->form()->errors(),
              (QVariantMap{{u"brandColor"_qs, u"Bitte einen gültigen HEX-Code wie #088177 eingeben."_qs},
                           {u"ik"_qs, u"Das Institutionskennzeichen (IK) muss aus genau 9 Ziffern bestehen."_qs},
                           {u"invoiceIban"_qs, u"Bitte eine gültige IBAN eingeben."_qs}}));
    EXPECT_EQ(d.patches, 0);
    d.type(F::brandColor, u"#088177"_qs);
    d.type(F::ik, u" 123456789 "_qs);
    d.type(F::invoiceIban, u"DE89 3704 0044 0532 0130 00"_qs);
    EXPECT_TRUE(d.vm->form()->errors().isEmpty());
    EXPECT_TRUE(await(d.vm->saveOffice()));
    // Two refused saves and nine edited fields end in one request: the refusals sent nothing and
    // the fields travel together.
    EXPECT_EQ(d.patches, 1);
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Praxis erfolgreich gespeichert."_qs});
    const Json row = readRow("office", practice.officeId);
    EXPECT_EQ(row["name"], "Physio am Markt");
    EXPECT_EQ(row["ik"], "123456789");
    // The test types no federal state, yet the row has to hold one after the save.
    EXPECT_EQ(row["federal_state"], "BW");
    EXPECT_EQ(row["brand_color"], "#088177");
    // An untouched empty field is stored as null, not as an empty string.
    EXPECT_TRUE(row["fax"].is_null());
    // The address and bank columns are stored enciphered.
    for (const char* column : {"street", "zip", "city", "invoice_iban", "invoice_bic"})
        EXPECT_TRUE(QString::fromStdString(row[column].get<std::string>()).startsWith(u"enc1:"_qs)) << column;
    // Reads the cache instead of the server: the same IBAN that is enciphered in the remote row
    // comes back here in clear and with its grouping blanks.
    const auto local = await(d.local.db->officeDao().getOffice());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->invoiceIban, u"DE89 3704 0044 0532 0130 00"_qs);
    EXPECT_EQ(local->zip, u"79098"_qs);
}

// A receptionist's default rights lack the practice settings. Typing still reaches the form, so it
// is `saveOffice` that must refuse.
TEST(OfficeDetailViewModelItest, WithoutThePracticeSettingsRightNothingIsWritten) {
    const Practice practice = createPractice(u"Praxis Empfang"_qs);
    DetailDevice d(addPracticeUser(practice.officeId, u"receptionist"_qs),
                   OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    EXPECT_FALSE(d.vm->canEdit());
    d.type(F::name, u"Andere Praxis"_qs);
    EXPECT_FALSE(await(d.vm->saveOffice()));
    EXPECT_EQ(d.patches, 0);
    EXPECT_EQ(readRow("office", practice.officeId)["name"], "Praxis Empfang");
}

// Builds a successful lookup answer with one result per name. The results share one postal code
// and municipality, so they differ only in the name the user chooses by.
Json localities(std::initializer_list<const char*> names) {
    Json results = Json::array();
    for (const char* name : names)
        results.push_back({{"postalCode", "79111"}, {"name", name}, {"municipality", {{"key", "08311000"}}}});
    return Json{{"ok", true}, {"results", results}};
}

TEST(OfficeDetailViewModelItest, ATypedPostalCodeCompletesTheCityAndSeveralLocalitiesAreChosenBetween) {
    const Practice practice = createPractice(u"Praxis Adresse"_qs);
    DetailDevice d(practice.adminEmail, OfficePermissions::admin(), true);
    // A city is set first, so that a completion would show as a changed text.
    d.type(F::city, u"Altstadt"_qs);
    // Unscripted, the lookup answers "not configured": no completion and no message.
    d.type(F::zip, u"79098"_qs);
    // That nothing happens has no event to wait for, so the test gives the lookup a fixed time to
    // do harm.
    spinFor(400);
    EXPECT_EQ(d.vm->form()->field(F::city).text(), u"Altstadt"_qs);
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());

    // The answer must be scripted before the code is typed, because typing starts the lookup.
    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79111"}}, 200,
                   localities({"Freiburg im Breisgau", "Freiburg-St. Georgen"}));
    d.type(F::zip, u"79111"_qs);
    ASSERT_TRUE(spinUntil([&] { return d.vm->state().localitySuggestions.size() == 2; }, 10000));
    EXPECT_EQ(d.vm->form()->field(F::city).text(), u"Altstadt"_qs);  // the user chooses
    EXPECT_EQ(d.vm->state().localityNames(),
              (QStringList{u"79111 Freiburg im Breisgau"_qs, u"79111 Freiburg-St. Georgen"_qs}));
    // Index 1 is the second suggestion. Choosing it fills the city, empties the list and moves the
    // focus on to the street.
    d.vm->selectLocality(1);
    EXPECT_EQ(d.vm->form()->field(F::city).text(), u"Freiburg-St. Georgen"_qs);
    EXPECT_TRUE(d.vm->state().localitySuggestions.empty());
    EXPECT_EQ(d.focused.last(), u"street"_qs);

    // The street completion of the chosen locality, one entry per name.
    scriptFunction("lookup_address", Json{{"type", "streets"}, {"locality", "Freiburg-St. Georgen"}}, 200,
                   Json{{"ok", true},
                        {"results", Json::array({{{"name", "Basler Straße"}}, {{"name", "Basler Straße"}},
                                                 {{"name", "Basler Landstraße"}}})}});
    // Three results with "Basler Straße" twice must give two names, in the order they came.
    d.type(F::street, u"Basler"_qs);
    ASSERT_TRUE(spinUntil([&] { return !d.vm->state().streetSuggestions.empty(); }, 10000));
    EXPECT_EQ(d.vm->state().streetNames(), (QStringList{u"Basler Straße"_qs, u"Basler Landstraße"_qs}));
    d.vm->selectStreetName(u"Basler Landstraße"_qs);
    EXPECT_EQ(d.vm->form()->field(F::street).text(), u"Basler Landstraße"_qs);
    EXPECT_EQ(d.focused.last(), u"houseNumber"_qs);
}

TEST(OfficeDetailViewModelItest, ALookupAnotherScreenAskedForChangesNoField) {
    const Practice practice = createPractice(u"Praxis Wiederholung"_qs);
    DetailDevice d(practice.adminEmail, OfficePermissions::admin(), true);
    // One locality leaves nothing to choose, so an answer taken by mistake would show in the city
    // field.
    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79111"}}, 200,
                   localities({"Freiburg im Breisgau"}));
    // Another form asked for this code; the practice's own stays as stored.
    d.address->setPostalCodeInput(u"79111"_qs);
    spinFor(600);
    EXPECT_FALSE(d.vm->hasUnsavedChanges());
    EXPECT_NE(d.vm->form()->field(F::city).text(), u"Freiburg im Breisgau"_qs);
}

// Two desks edit the practice's master data, each from the record it opened with: the second saves
// before its cache has the first's change. Both fields stay; a field both typed ends with the later text.
TEST(OfficeDetailViewModelItest, TwoDesksSavingDifferentFieldsKeepBoth) {
    const Practice practice = createPractice(u"Praxis Zwei Plätze"_qs);
    // Both desks are opened before either saves, so `back` starts from a record without the
    // changes of `front`.
    DetailDevice front(practice.adminEmail, OfficePermissions::admin());
    DetailDevice back(practice.adminEmail, OfficePermissions::admin());

    front.type(F::phoneNumber, u"0761 123456"_qs);
    front.type(F::city, u"Freiburg"_qs);
    ASSERT_TRUE(await(front.vm->saveOffice()));
    // `back` types an email and a city but no phone number. Its save may not carry its old phone
    // value, or the first desk's entry would be overwritten.
    back.type(F::email, u"info@praxis.de"_qs);
    back.type(F::city, u"Freiburg im Breisgau"_qs);
    ASSERT_TRUE(await(back.vm->saveOffice()));

    // The city is stored enciphered, so the row is deciphered before it is compared.
    const Json row = DecryptedRow(u"office", readRow("office", practice.officeId)).json();
    EXPECT_EQ(row["phone_number"], "0761 123456") << "the first desk's field was lost";
    EXPECT_EQ(row["email"], "info@praxis.de");
    EXPECT_EQ(row["city"], "Freiburg im Breisgau");
    // A save with nothing typed writes nothing.
    const int before = back.patches;
    // Having nothing to store counts as success: the save answers true while the request count
    // stays the same.
    ASSERT_TRUE(await(back.vm->saveOffice()));
    EXPECT_EQ(back.patches, before);
}

}  // namespace
}  // namespace halvex
