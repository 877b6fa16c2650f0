// The two settings sections of the invoice area: values from the practice record with their defaults,
// the bank rule of the switches, reading the inputs, the save states, a practice change while editing,
// and the counter section's example and save rules.
#include "ui/office/screens/invoice/views/invoice_settings_forms.h"

#include "core/clock.h"
#include "ui/office/screens/invoice/views/office_record_ref.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QVariant delivery(const std::function<void(Office&)>& edit = {}) {
    Office o;
    o.id = 1;
    if (edit) edit(o);
    return QVariant::fromValue(OfficeRecordRef{std::make_shared<const Office>(std::move(o))});
}

struct ReadView {
    QString paymentReminder, dunningAfterReminder, dunning, fee;
    bool reminders = false, dunningSwitch = false;
    friend bool operator==(const ReadView&, const ReadView&) = default;
};

ReadView shown(InvoiceReminderSettingsForm& f) {
    return {f.paymentReminderDays()->text(), f.dunningAfterReminderDays()->text(), f.dunningDays()->text(),
            f.dunningFee()->text(), f.autoSendPaymentReminders(), f.autoSendDunning()};
}

TEST(InvoiceSettingsFormsTest, ReminderValuesComeFromThePracticeRecordOrTheirDefaults) {
    InvoiceReminderSettingsForm form;
    // Without a practice record: the defaults, and no editing.
    EXPECT_EQ(shown(form), (ReadView{u"14"_qs, u"14"_qs, u"30"_qs, u"0,00"_qs, false, false}));
    EXPECT_FALSE(form.hasOffice());
    form.beginEdit();
    EXPECT_FALSE(form.editing());
    EXPECT_TRUE(form.beginSave().isEmpty());

    struct Case {
        const char* name;
        std::function<void(Office&)> edit;
        ReadView view;
        bool bank;
    };
    const std::vector<Case> cases = {
        // A switch never set reads as off, as the escalation reads it.
        {"nothing set", [](Office& o) { o.bankConnectionStatus = u" Connected "_qs; },
         {u"14"_qs, u"14"_qs, u"30"_qs, u"0,00"_qs, false, false}, true},
        {"all set",
         [](Office& o) {
             o.paymentReminderAfterDays = 21, o.dunningAfterReminderDays = 7, o.invoiceDunningAfterDays = 45;
             o.dunningFeeCents = 123456, o.autoSendPaymentReminders = true, o.autoSendDunning = true;
             o.bankConnectionStatus = u"connected"_qs;
         },
         {u"21"_qs, u"7"_qs, u"45"_qs, u"1234,56"_qs, true, true}, true},
        {"pending bank", [](Office& o) { o.autoSendDunning = true, o.bankConnectionStatus = u"pending"_qs; },
         {u"14"_qs, u"14"_qs, u"30"_qs, u"0,00"_qs, false, true}, false},
        {"no bank status", [](Office& o) { o.dunningFeeCents = 500; }, {u"14"_qs, u"14"_qs, u"30"_qs, u"5,00"_qs, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setOffice(delivery(c.edit));
        EXPECT_TRUE(form.hasOffice());
        EXPECT_EQ(shown(form), c.view);
        EXPECT_EQ(form.bankConnected(), c.bank);
    }
}

TEST(InvoiceSettingsFormsTest, TypedValuesAreReadWithTheirDefaults) {
    struct Case {
        const char* name;
        const char* text;
        qint64 cents;
    };
    // A separator before three digits groups thousands.
    for (const Case& c : std::vector<Case>{{"whole euros", "5", 500},
                                           {"one decimal", "2,5", 250},
                                           {"point decimal", "2.50", 250},
                                           {"thousands", "1.000", 100000},
                                           {"lone comma", ",", 0},
                                           {"empty", "", 0},
                                           {"blanks", " 3,20 ", 320}})
        EXPECT_EQ(InvoiceReminderSettingsForm::parseDunningFeeCents(QString::fromUtf8(c.text)), c.cents) << c.name;
    EXPECT_EQ(InvoiceReminderSettingsForm::parseDays(u""_qs, 30), 30);
    EXPECT_EQ(InvoiceReminderSettingsForm::parseDays(u"abc"_qs, 14), 14);
    EXPECT_EQ(InvoiceReminderSettingsForm::parseDays(u" 0 "_qs, 14), 0);
    EXPECT_EQ(InvoiceReminderSettingsForm::parseDays(u"-1"_qs, 14), 14);

    InvoiceReminderSettingsForm form;
    EXPECT_EQ(form.feeError(u"12a"_qs), u"Ungültiger Betrag"_qs);
    EXPECT_EQ(form.feeError(u"2,50"_qs), QString());
    // Without a connected bank the stored switches go out as they are, though shown off.
    form.setOffice(delivery([](Office& o) { o.autoSendPaymentReminders = true, o.autoSendDunning = false; }));
    form.beginEdit();
    form.dunningDays()->setText(QString());
    form.dunningFee()->setText(u"5"_qs);
    form.paymentReminderDays()->setText(u"10"_qs);
    const QVariantMap values = form.beginSave();
    EXPECT_EQ(values, (QVariantMap{{u"autoSendPaymentReminders"_qs, true},
                                   {u"paymentReminderAfterDays"_qs, qint64(10)},
                                   {u"dunningAfterReminderDays"_qs, qint64(14)},
                                   {u"invoiceDunningAfterDays"_qs, qint64(30)},
                                   {u"dunningFeeCents"_qs, qint64(500)},
                                   {u"autoSendDunning"_qs, false}}));
}

TEST(InvoiceSettingsFormsTest, SavingStatesAndAPracticeChangeWhileEditing) {
    InvoiceReminderSettingsForm form;
    form.setOffice(delivery([](Office& o) { o.paymentReminderAfterDays = 21; }));
    form.beginEdit();
    ASSERT_TRUE(form.editing());
    form.paymentReminderDays()->setText(u"9"_qs);
    // A new practice record while editing leaves the inputs as typed.
    form.setOffice(delivery([](Office& o) { o.paymentReminderAfterDays = 28; }));
    EXPECT_EQ(form.paymentReminderDays()->text(), u"9"_qs);

    EXPECT_FALSE(form.beginSave().isEmpty());
    EXPECT_TRUE(form.saving());
    // A second save while one runs does nothing.
    EXPECT_TRUE(form.beginSave().isEmpty());
    // Not stored: the edit view stays with the typed values.
    form.finishSave(false);
    EXPECT_FALSE(form.saving());
    EXPECT_TRUE(form.editing());
    EXPECT_EQ(form.paymentReminderDays()->text(), u"9"_qs);
    // Stored: the read view with the typed values until the practice record changes.
    EXPECT_FALSE(form.beginSave().isEmpty());
    form.finishSave(true);
    EXPECT_FALSE(form.editing());
    EXPECT_EQ(form.paymentReminderDays()->text(), u"9"_qs);
    const QVariant stored = delivery([](Office& o) { o.paymentReminderAfterDays = 9; });
    form.setOffice(stored);
    EXPECT_EQ(form.paymentReminderDays()->text(), u"9"_qs);
    // The same delivery again keeps what is typed; cancelling takes the record's values.
    form.beginEdit();
    form.paymentReminderDays()->setText(u"3"_qs);
    form.setOffice(stored);
    EXPECT_EQ(form.paymentReminderDays()->text(), u"3"_qs);
    form.setOffice(delivery([](Office& o) { o.paymentReminderAfterDays = 12; }));
    form.cancelEdit();
    EXPECT_FALSE(form.editing());
    EXPECT_EQ(form.paymentReminderDays()->text(), u"12"_qs);
}

TEST(InvoiceSettingsFormsTest, TheCounterSectionSendsOnlyAHigherCounterAndSaysWhyNotAnother) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 31), QTime(23, 30)));
    InvoiceNumberSettingsForm form;
    // No practice record: counter 1, no editing.
    EXPECT_EQ(form.currentCounter(), 1);
    EXPECT_EQ(form.exampleNumber(), u"R2603-1"_qs);
    form.beginEdit();
    EXPECT_FALSE(form.editing());

    form.setOffice(delivery([](Office& o) { o.invoiceNumberNext = 42; }));
    EXPECT_EQ(form.counter()->text(), u"42"_qs);
    EXPECT_EQ(form.exampleNumber(), u"R2603-42"_qs);
    struct Case {
        const char* typed;
        std::optional<qint64> sent;
        const char* refusal = "";
    };
    // The series never steps back: a smaller counter is refused, as the hint says, and so is one below
    // 1; the field says why and the edit view stays. The current counter again closes it.
    const char* below1 = "Die Rechnungsnummer muss mindestens 1 sein.";
    const char* smaller = "Kleinere Werte als der aktuelle Stand (42) werden nicht übernommen.";
    for (const Case& c : std::vector<Case>{{"42", std::nullopt}, {"0", std::nullopt, below1}, {"", std::nullopt, below1},
                                           {"41", std::nullopt, smaller}, {"7", std::nullopt, smaller}, {"43", 43},
                                           {"1000", 1000}}) {
        SCOPED_TRACE(c.typed);
        form.beginEdit();
        ASSERT_TRUE(form.editing());
        form.counter()->setText(QString::fromUtf8(c.typed));
        const QVariant sent = form.beginSave();
        if (c.sent) {
            EXPECT_EQ(sent.toLongLong(), *c.sent);
            EXPECT_TRUE(form.saving() && form.editing());
            // A failed save keeps the edit view with the typed counter.
            form.finishSave(false);
            EXPECT_TRUE(form.editing());
            EXPECT_EQ(form.counter()->text(), QString::fromUtf8(c.typed));
            form.cancelEdit();
        } else if (*c.refusal) {
            EXPECT_FALSE(sent.isValid());
            EXPECT_TRUE(form.editing());
            EXPECT_FALSE(form.saving());
            EXPECT_EQ(form.refusal(), QString::fromUtf8(c.refusal));
            // Typing again takes the message back; cancelling restores the counter.
            form.counter()->setText(u"4"_qs);
            EXPECT_EQ(form.refusal(), QString());
            form.beginSave();
            EXPECT_FALSE(form.refusal().isEmpty());
            form.cancelEdit();
            EXPECT_EQ(form.refusal(), QString());
        } else {
            EXPECT_FALSE(sent.isValid());
            EXPECT_FALSE(form.editing());
            EXPECT_FALSE(form.saving());
        }
        EXPECT_EQ(form.counter()->text(), u"42"_qs);
    }
    // The example follows the month.
    clock.set(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(0, 30)));
    EXPECT_EQ(form.exampleNumber(), u"R2604-42"_qs);
    // A new record while editing leaves the input; after a completed save the record's counter shows.
    form.beginEdit();
    form.counter()->setText(u"50"_qs);
    form.setOffice(delivery([](Office& o) { o.invoiceNumberNext = 45; }));
    EXPECT_EQ(form.counter()->text(), u"50"_qs);
    EXPECT_EQ(form.beginSave().toLongLong(), 50);
    form.finishSave(true);
    EXPECT_FALSE(form.editing());
    form.setOffice(delivery([](Office& o) { o.invoiceNumberNext = 50; }));
    EXPECT_EQ(form.counter()->text(), u"50"_qs);
    EXPECT_EQ(form.currentCounter(), 50);
}

}  // namespace
}  // namespace halvex
