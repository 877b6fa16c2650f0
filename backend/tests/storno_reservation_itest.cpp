// An invoice id reserved for a practice's storno invoice against another practice's inserts: the
// gateway's pooled database sessions carry the reserved value from one caller to the next, and only the
// reserving practice's cancellation may take it.
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

struct StornoPractice {
    Practice practice;
    TestClient admin;
    qint64 patient = 0;

    // The member order matters: practice is declared before admin, so its email exists when the
    // admin signs in.
    explicit StornoPractice(const QString& name) : practice(createPractice(name)), admin(signedIn(practice.adminEmail)) {
        patient = addPatientRow(*admin, practice.officeId, "Erika", "Mustermann");
    }
    // Carries no id, so a test that wants a particular one adds it to the returned row. The total
    // equals that of the single line written by issuedInvoice.
    Json invoice(const char* status) const {
        return {{"office_id", practice.officeId}, {"patient_id", patient}, {"type", "private"},
                {"status", status}, {"total_cents", 5000}};
    }
    // An issued invoice with one line: written as a draft with its line, then issued.
    struct Issued {
        qint64 invoice, line;
    };
    // Both inserts use single(), which answers with one object instead of a list, so the ids can
    // be read directly. The line id is kept because cancel addresses its description by it.
    Issued issuedInvoice() {
        const Json stored = await(admin->from(u"invoice"_qs).insert(invoice("draft")).select().single().rows());
        const Json line = await(admin->from(u"invoice_item"_qs)
                                    .insert({{"office_id", practice.officeId}, {"invoice_id", stored["id"]},
                                             {"description", "Behandlung"}, {"total_cents", 5000}})
                                    .select()
                                    .single()
                                    .rows());
        await(admin->from(u"invoice"_qs).update({{"status", "issued"}}).eq(u"id"_qs, stored["id"]).execute());
        return {stored["id"].get<qint64>(), line["id"].get<qint64>()};
    }
    qint64 reserve() { return await(admin->rpc(u"reserve_storno_invoice_id"_qs)).get<qint64>(); }
    Json cancel(const Issued& target, qint64 stornoId) {
        return await(admin->rpc(u"cancel_invoice"_qs, {{"p_invoice_id", target.invoice},
                                                      {"p_storno_id", stornoId},
                                                      {"p_storno_notes", nullptr},
                                                      {"p_target_notes", nullptr},
                                                      {"p_descriptions", {{std::to_string(target.line), "Storno: Behandlung"}}}}));
    }
};

// The row is taken by value so that the coroutine owns it across the suspension. stored and
// pending are written after the request returns, so both must outlive it. A refusal is stored as
// an object without an id, which the caller's check then prints together with its code.
QCoro::Task<void> insertInvoice(BackendClient* client, Json row, Json* stored, int* pending) {
    try {
        *stored = co_await client->from(u"invoice"_qs).insert(row).select().single().rows();
    } catch (const BackendException& e) {
        *stored = {{"refused", e.code.value_or(QString()).toStdString()}};
    }
    // Reached after a stored row and after a refusal alike, so a refused insert does not keep the
    // caller waiting.
    --*pending;
}

TEST(StornoReservationITest, AnotherPracticesInsertsRightAfterAReservationNeverTakeItsId) {
    StornoPractice owner(u"Praxis Storno Reserviert"_qs);
    StornoPractice other(u"Praxis Storno Fremd"_qs);
    // Twelve callers at once: more than the gateway has database sessions, so some land on the session
    // that just reserved the id.
    std::vector<TestClient> callers;
    for (int i = 0; i < 12; ++i) callers.push_back(signedIn(other.practice.adminEmail));

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const auto target = owner.issuedInvoice();
        const qint64 reserved = owner.reserve();

        // Sized before the inserts start, because each coroutine keeps a pointer to its element
        // and growing the vector would move them.
        std::vector<Json> stored(callers.size());
        int pending = int(callers.size());
        std::vector<QCoro::Task<void>> inserts;
        for (std::size_t i = 0; i < callers.size(); ++i) {
            Json row = other.invoice("draft");
            row["id"] = reserved;
            // A QCoro task runs until its first suspension as soon as it is called, so the loop
            // starts the requests side by side instead of one after another.
            inserts.push_back(insertInvoice(callers[i].client.get(), row, &stored[i], &pending));
        }
        ASSERT_TRUE(spinUntil([&] { return pending == 0; }, 60000));
        for (const Json& row : stored) {
            ASSERT_TRUE(row.contains("id")) << row.dump();
            // The insert is expected to succeed under another id, not to fail: the requested value
            // is replaced.
            EXPECT_NE(row["id"], reserved);
            EXPECT_EQ(row["office_id"], other.practice.officeId);
        }

        const Json result = owner.cancel(target, reserved);
        EXPECT_EQ(result["storno"]["id"], reserved);
        EXPECT_EQ(result["target"]["status"], "cancelled");
    }
}

TEST(StornoReservationITest, AReservationIsTheReservingPracticesAloneAndOutlivesAGatewayRestart) {
    StornoPractice owner(u"Praxis Storno Neustart"_qs);
    StornoPractice other(u"Praxis Storno Neustart Fremd"_qs);
    const auto target = owner.issuedInvoice();
    // The other practice gets an issued invoice of its own, so that the foreign id is what its
    // cancellation is refused for.
    const auto foreignTarget = other.issuedInvoice();
    const qint64 reserved = owner.reserve();

    // Another practice can neither insert under it nor use it for its own cancellation.
    Json row = other.invoice("draft");
    row["id"] = reserved;
    EXPECT_NE(await(other.admin->from(u"invoice"_qs).insert(row).select().single().rows())["id"], reserved);
    const BackendException refused = backendFailure([&] { other.cancel(foreignTarget, reserved); });
    EXPECT_EQ(refused.code, u"22023"_qs);

    // Restarting ends the pooled sessions, so a reservation remembered only in a session would be
    // lost here.
    StandIn::instance().restartGateway();
    TestClient again = signedIn(owner.practice.adminEmail);
    owner.admin = std::move(again);
    EXPECT_EQ(owner.cancel(target, reserved)["storno"]["id"], reserved);
    // Used once.
    const auto second = owner.issuedInvoice();
    // Uses a newly issued invoice, since the first target is already cancelled and could be
    // refused for that instead of for the used id.
    EXPECT_EQ(backendFailure([&] { owner.cancel(second, reserved); }).code, u"22023"_qs);
}

TEST(StornoReservationITest, AnExpiredReservationIsRefusedAndCleanedAway) {
    StornoPractice owner(u"Praxis Storno Abgelaufen"_qs);
    const auto target = owner.issuedInvoice();
    const qint64 stale = owner.reserve();
    // Moves the expiry one second into the past instead of waiting for it.
    StandIn::instance().psql(u"UPDATE app.invoice_id_reservation SET expires_at = now() - interval '1 second' WHERE id = %1"_qs.arg(stale));
    EXPECT_EQ(backendFailure([&] { owner.cancel(target, stale); }).code, u"22023"_qs);

    // The next reservation removes it and draws on from the sequence.
    const qint64 fresh = owner.reserve();
    EXPECT_GT(fresh, stale);
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM app.invoice_id_reservation WHERE id = %1"_qs.arg(stale)).trimmed(), u"0"_qs);
    // The refused attempt left the target issued, so it can still be cancelled under the new id.
    EXPECT_EQ(owner.cancel(target, fresh)["storno"]["id"], fresh);
}

}  // namespace
}  // namespace halvex
