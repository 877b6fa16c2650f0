/*
 * Signs in, loads the practice and only then builds the view model, whose dependencies lead back
 * into this struct's own fields: a test drives `vm` and reads the records beside it. The lambdas
 * hold `this`, and members are destroyed in reverse order, so `vm` goes before the toasts, the
 * sync stack and the client it uses.
 */
#pragma once

// One signed-in device with the practice screen's view model over the stand-in: its server-function
// calls recorded by name, opened addresses kept, every question answered with `answer` (after
// `onAlert`, which may run the question's extra action), toasts recorded (integration tests).
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/office/office_view_model.h"
#include "utils/bank_callback_address.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvex::test {

struct OfficeScreenDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QList<QUrl> opened;
    QStringList calls;
    std::vector<Json> bodies;
    std::optional<bool> answer = true;
    std::function<void(const DialogAlertArgs&)> onAlert;
    std::vector<DialogAlertArgs> alerts;
    int asked = 0;
    std::unique_ptr<OfficeViewModel> vm;
    QObject screen;

    OfficeScreenDevice(const QString& email, OfficePermissions rights,
                       const std::function<void(OfficeViewModel::Dependencies&)>& adjust = {})
        : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.path.startsWith(u"/functions/v1/"_qs)) {
                // Both lists grow together, so `calls[i]` belongs to `bodies[i]`. The 14
                // characters cut off are the prefix: "/functions/v1/foo" is kept as "foo". A body
                // that is not JSON is stored as a discarded value and does not throw.
                calls << r.path.mid(14);
                bodies.push_back(Json::parse(r.body.toStdString(), nullptr, false));
            }
            co_return;
        });
        auto permissions = Stream<OfficePermissions>::replaying();
        permissions.add(rights);
        OfficeViewModel::Dependencies deps{
            .office = sync.office.observeOffice(),
            .permissions = permissions,
            .invokeFunction = functionInvokerFor(*client),
            .getOfficeId = [this] { return sync.office.getOfficeId(); },
            .bankCallbackUrl = bankCallbackAddress(u"https://app.example.test"_qs),
            .openUrl = [this](const QUrl& u) { opened << u; return true; },
            .startedFromBankReturn = [] { return false; },
            .alert = [this](DialogAlertArgs args) -> QCoro::Task<std::optional<bool>> {
                ++asked;
                alerts.push_back(args);
                if (onAlert) onAlert(args);
                // Read after `onAlert` has run, so the callback can still change the answer to
                // this very question.
                co_return std::optional<bool>(answer);
            },
            .toast = &toasts};
        if (adjust) adjust(deps);
        vm = std::make_unique<OfficeViewModel>(std::move(deps));
        vm->attachContext(&screen);
        // ASSERT cannot be used in a constructor: a timeout is noted as a failure and the test
        // body still runs, with a `vm` that has no office.
        EXPECT_TRUE(spinUntil([this] { return vm->state().hasOffice(); }));
    }
    // Spins before any member is destroyed, so callbacks arriving in that time still find them.
    ~OfficeScreenDevice() { spinFor(200); }
};

}  // namespace halvex::test
