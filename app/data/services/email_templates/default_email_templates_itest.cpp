// Seeding the built-in e-mail templates against the backend stand-in, with a real encrypted cache: what
// counts as present (identifier, title, deleted rows), list order, the practice's form of address, and
// the failures that are logged and swallowed.
#include "data/database/daos/office_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/office.h"
#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/email_templates/default_email_templates.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

using namespace halvex::test;

// The id of the local practice row, as the office service gives it.
struct LocalOffice : OfficeService {
    db::OfficeDao* dao = nullptr;
    QCoro::Task<qint64> getOfficeId() override {
        const auto office = co_await dao->getOffice();
        if (!office || !office->id) throw std::runtime_error("Keine Praxis gespeichert.");
        co_return *office->id;
    }
};

struct SeedHarness {
    Practice practice = createPractice(u"Praxis Vorlagen"_qs);
    TestClient other = signedIn(practice.adminEmail);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    LocalOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    int requests = 0;

    SeedHarness() {
        office.dao = &local.db->officeDao();
        registerSyncTables(entities, links, children, *local.db);
        device->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (!r.path.startsWith(u"/rest/v1/"_qs)) co_return;
            ++requests;
        });
    }
    void storePractice(std::optional<QString> salutation) {
        await(local.db->officeDao().replaceOffice(
            Office{.id = practice.officeId, .patientSalutation = std::move(salutation)}));
    }
    // identifier, title and body of the practice's rows at the backend, in the order of creation.
    Json remoteRows() {
        return await(other->from(u"email_templates"_qs)
                         .select(u"identifier,title,body"_qs)
                         .eq(u"office_id"_qs, practice.officeId)
                         .order(u"id"_qs)
                         .rows());
    }
    void seed() { await(ensureDefaultEmailTemplates(entities, office, *device)); }
};

QStringList allIdentifiersBut(const QStringList& left) {
    QStringList out;
    for (const auto& d : EmailTemplateDefaults::definitions())
        if (!left.contains(d.identifier)) out << d.identifier;
    return out;
}

TEST(DefaultEmailTemplatesITest, SeedsWhatThePracticeLacksInItsFormOfAddress) {
    struct Existing {
        const char* identifier;
        const char* title;
        bool deleted;
    };
    struct Case {
        const char* name;
        std::optional<QString> salutation;
        std::vector<Existing> existing;
        QStringList notSeeded;
        bool formal;
    };
    const std::vector<Case> cases = {
        {"new practice", std::nullopt, {}, {}, false},
        {"formal practice", u" Formal "_qs, {}, {}, true},
        {"asking practice", u"ask"_qs, {}, {}, false},
        {"renamed, own title, deleted",
         u"informal"_qs,
         {{"invoice_dunning", "Zahlungsaufforderung", false},
          {"eigene_rechnung", "Rechnung", false},
          {"recall", "Folgerezept-Erinnerung", true}},
         {u"invoice_dunning"_qs, u"invoice"_qs, u"recall"_qs},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedHarness h;
        h.storePractice(c.salutation);
        for (const auto& e : c.existing)
            await(h.other->from(u"email_templates"_qs)
                      .insert({{"office_id", h.practice.officeId},
                               {"identifier", e.identifier},
                               {"title", e.title},
                               {"body", "eigener Text"},
                               {"deleted", e.deleted}})
                      .rows());
        {
            DebugLogCapture log;
            h.seed();
            EXPECT_TRUE(log.contains(u"✅ Default E-Mail Vorlagen erstellt."_qs));
        }
        const QStringList expected = allIdentifiersBut(c.notSeeded);
        const Json rows = h.remoteRows();
        ASSERT_EQ(rows.size(), c.existing.size() + std::size_t(expected.size()));
        QStringList seeded;
        for (std::size_t i = c.existing.size(); i < rows.size(); ++i) {
            const QString identifier = QString::fromStdString(rows[i]["identifier"].get<std::string>());
            seeded << identifier;
            const auto& d =
                *std::find_if(EmailTemplateDefaults::definitions().begin(), EmailTemplateDefaults::definitions().end(),
                              [&](const auto& x) { return x.identifier == identifier; });
            EXPECT_EQ(QString::fromStdString(rows[i]["title"].get<std::string>()), d.title);
            EXPECT_EQ(QString::fromStdString(rows[i]["body"].get<std::string>()),
                      c.formal ? d.formalBody : d.informalBody)
                << identifier.toStdString();
        }
        EXPECT_EQ(seeded, expected);
        // Mirrored into the cache.
        EXPECT_EQ(h.local.sql(u"SELECT id FROM email_templates"_qs).size(), std::size_t(expected.size()));

        // The next load finds them all: one read, nothing created.
        const int before = h.requests;
        DebugLogCapture again;
        h.seed();
        EXPECT_EQ(h.requests, before + 1);
        EXPECT_EQ(h.remoteRows().size(), rows.size());
        EXPECT_FALSE(again.contains(u"✅ Default E-Mail Vorlagen erstellt."_qs));
    }
}

TEST(DefaultEmailTemplatesITest, FailuresAreLoggedAndSwallowed) {
    SeedHarness h;
    {
        // No local practice row: no request at all.
        DebugLogCapture log;
        h.seed();
        EXPECT_TRUE(log.contains(
            u"⚠️ Default E-Mail Vorlagen konnten nicht erstellt werden: Keine Praxis gespeichert."_qs));
        EXPECT_EQ(h.requests, 0);
    }
    h.storePractice(std::nullopt);
    h.device->setSendInterceptor([](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.method == "POST") throw BackendException::network(u"offline"_qs);
        co_return;
    });
    {
        DebugLogCapture log;
        h.seed();
        EXPECT_TRUE(log.contains(u"⚠️ Default E-Mail Vorlagen konnten nicht erstellt werden: offline"_qs));
        EXPECT_FALSE(log.contains(u"✅ Default E-Mail Vorlagen erstellt."_qs));
    }
    EXPECT_TRUE(h.remoteRows().empty());
}

}  // namespace
}  // namespace halvex
