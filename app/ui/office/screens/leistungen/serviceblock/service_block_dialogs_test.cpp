// The two selection dialogs as their callers open them, over a real window: what each answers.
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"

#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "test_support/dialog_window_fixture.h"

#include <QMetaObject>

namespace halvex {
namespace {

using ServiceBlockDialogsTest = test::DialogWindowTest;

// The dialog's actions are properties that hold script functions. The assertion leaves only this
// helper, so a test calling it runs on after a failure.
void callAction(QQuickItem* dialog, const char* action) {
    const QJSValue fn = dialog->property(action).value<QJSValue>();
    ASSERT_TRUE(fn.isCallable()) << action;
    fn.call();
}

TEST_F(ServiceBlockDialogsTest, TheCatalogueAnswersTheTickedPositionsInCatalogueOrder) {
    const auto& catalog = HeilpraktikerCatalogLoader::builtIn();
    std::optional<std::vector<HeilpraktikerCatalogEntry>> chosen;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        chosen = co_await chooseCatalogEntries(catalog, {u"GebüH|1"_qs});
        done = true;
    };
    auto task = run();
    // The coroutine has already run up to its wait for the answer, so the dialog is open as soon
    // as run() returns.
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    auto* model = dialog->property("catalog").value<QObject*>();
    ASSERT_TRUE(model);
    // Ticked in another order than the catalogue's. GebüH|1 is already present, so ticking it adds
    // nothing and two positions are expected.
    for (const char16_t* key : {u"GOÄ|269", u"GebüH|9.1", u"GebüH|1"})
        QMetaObject::invokeMethod(model, "setChecked", Q_ARG(QString, QString::fromUtf16(key)), Q_ARG(bool, true));
    // Narrows the list before confirming: the answer must come from the ticks and not from the
    // rows on show.
    dialog->property("search").value<QObject*>()->setProperty("text", u"akupunktur"_qs);
    callAction(dialog, "confirmAction");
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(chosen->size(), 2u);
    EXPECT_EQ((*chosen)[0].key(), u"GebüH|9.1"_qs);
    EXPECT_EQ((*chosen)[1].key(), u"GOÄ|269"_qs);
    // The dialog's model went with it.
    EXPECT_TRUE(test::spinUntil([&] { return DialogHost::shared().openCount() == 0; }));
}

TEST_F(ServiceBlockDialogsTest, ThePickerAnswersInTheGivenOrderAndCancelAnswersNothing) {
    // The middle block has no id and so cannot be chosen.
    const std::vector<HeilpraktikerServiceBlock> blocks{{.id = 5, .name = u"Zirkel"_qs}, {.name = u"Ohne Nummer"_qs},
                                                        {.id = 2, .name = u"Akupunktur"_qs}};
    std::optional<std::vector<HeilpraktikerServiceBlock>> chosen{std::vector<HeilpraktikerServiceBlock>{}};
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        chosen = co_await chooseServiceBlocks(blocks);
        done = true;
    };
    auto first = run();
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    // The ids come as 2, 5 while the blocks stand as 5, 2, so the answer has to be Zirkel first.
    dialog->setProperty("chosen", QVariantList{2, 5});
    callAction(dialog, "confirmAction");
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(chosen->size(), 2u);
    EXPECT_EQ((*chosen)[0].name, u"Zirkel"_qs);
    EXPECT_EQ((*chosen)[1].name, u"Akupunktur"_qs);

    // Must be reset, or the wait below would end at once. chosen still holds the first answer, so
    // only the cancelled dialog can empty it.
    done = false;
    auto second = run();
    dialog = topView();
    ASSERT_TRUE(dialog);
    callAction(dialog, "cancelAction");
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    EXPECT_FALSE(chosen.has_value());
}

}  // namespace
}  // namespace halvex
