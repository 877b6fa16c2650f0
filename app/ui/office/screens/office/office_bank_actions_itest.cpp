// The bank account on the practice screen against the stand-in: the unconfigured interface and a
// refused address end in their toasts, a scripted web form is opened and the pending connection it
// leaves fetches the receipts once; removing asks first.
#include "test_support/office_screen_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using BankDevice = OfficeScreenDevice;

TEST(OfficeBankActionsItest, ConnectingOpensOnlyASecureWebFormAndAPendingConnectionFetchesOnce) {
    const Practice practice = createPractice(u"Praxis Bank"_qs);
    BankDevice d(practice.adminEmail, OfficePermissions::admin());
    EXPECT_EQ(d.vm->state().bank().value(u"label"_qs), u"Nicht verbunden"_qs);

    // Unscripted, the stand-in answers as a backend without bank interface.
    await(d.vm->connectBankAccount());
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Die Bank-Schnittstelle ist serverseitig nicht konfiguriert."_qs});
    EXPECT_FALSE(d.vm->state().bankConnecting);

    scriptFunction("connect_bank_account", Json::object(), 200, Json{{"webform_url", "file:///etc/passwd"}});
    await(d.vm->connectBankAccount());
    EXPECT_TRUE(d.opened.isEmpty());
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Bankanbindung konnte nicht gestartet werden."_qs);

    scriptFunction("connect_bank_account", Json{{"callback_url", "https://app.example.test/"}}, 200,
                   Json{{"webform_url", "https://bank.example.test/form?id=7"}});
    await(d.vm->connectBankAccount());
    ASSERT_EQ(d.opened, QList<QUrl>{QUrl(u"https://bank.example.test/form?id=7"_qs)});
    // The stand-in marks the connection pending; its record (read here as the office channel would
    // deliver it) makes the practice screen fetch the receipts once.
    await(d.sync.office.initialLoadFromRemote());
    ASSERT_TRUE(spinUntil([&] { return d.vm->state().bank().value(u"label"_qs) == u"Wird verbunden"_qs; }, 10000));
    ASSERT_TRUE(spinUntil([&] { return d.calls.count(u"fetch_bank_transactions"_qs) == 1; }, 10000));
    await(d.sync.office.initialLoadFromRemote());
    spinFor(300);
    EXPECT_EQ(d.calls.count(u"fetch_bank_transactions"_qs), 1);
    EXPECT_EQ(d.vm->bankFetchCount(), 1);
}

TEST(OfficeBankActionsItest, RemovingAsksFirstAndWithoutTheRightNothingIsCalled) {
    const Practice practice = createPractice(u"Praxis Trennen"_qs);
    BankDevice d(practice.adminEmail, OfficePermissions::admin());
    d.answer = false;
    await(d.vm->disconnectBankAccount());
    EXPECT_EQ(d.asked, 1);
    EXPECT_FALSE(d.calls.contains(u"disconnect_bank_account"_qs));
    d.answer = true;
    await(d.vm->disconnectBankAccount());
    EXPECT_TRUE(d.calls.contains(u"disconnect_bank_account"_qs));
    EXPECT_EQ(d.toasts.of(u"info"_qs).last(), u"Bank-Anbindung entfernt."_qs);

    BankDevice reception(addPracticeUser(practice.officeId, u"receptionist"_qs),
                         OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    await(reception.vm->connectBankAccount());
    await(reception.vm->disconnectBankAccount());
    EXPECT_TRUE(reception.calls.isEmpty());
    EXPECT_EQ(reception.asked, 0);
}

}  // namespace
}  // namespace halvex
