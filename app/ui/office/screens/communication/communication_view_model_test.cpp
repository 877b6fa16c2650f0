// The messages view model without a backend: the loading rule with failing feeds, who sees the settings
// tab, the badges, the footer editor's rules and the checks before a resend.
#include "ui/office/screens/communication/communication_view_model.h"

#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace halvex {
namespace {

template <typename T>
Stream<T> replaying() {
    return Stream<T>::replaying();
}

// Stands in for everything the view model observes. deps() hands out copies of these streams, yet
// a value added here afterwards still reaches the view model. The callbacks capture this object
// and the toasts are passed by address, so it must be declared before the view model and stay in
// place.
struct Feeds {
    Stream<std::vector<EmailTemplate>> templates = replaying<std::vector<EmailTemplate>>();
    Stream<std::vector<SentEmail>> mails = replaying<std::vector<SentEmail>>();
    Stream<std::vector<Patient>> patients = replaying<std::vector<Patient>>();
    Stream<std::optional<Office>> office = replaying<std::optional<Office>>();
    Stream<std::vector<LetterDispatch>> letters = replaying<std::vector<LetterDispatch>>();
    Stream<AppLockState> lock = replaying<AppLockState>();
    Stream<OfficePermissions> rights = replaying<OfficePermissions>();
    Stream<bool> messaging = replaying<bool>();
    test::RecordingToasts toasts;
    QStringList calls;
    // Looked up through a callback whenever it is needed, so a test can switch the form of address
    // on a view model that already exists.
    bool formal = false;

    // Entities and backend are not supplied, so these tests keep to paths that finish without
    // them. The one function call is answered with a fixed success.
    CommunicationViewModel::Dependencies deps() {
        return {.templates = templates,
                .sentEmails = mails,
                .patients = patients,
                .office = office,
                .letterDispatches = letters,
                .lockStates = lock,
                .permissions = rights,
                .messagingEnabled = messaging,
                .invokeFunction = [this](QString name, Json) -> QCoro::Task<Json> {
                    // Recorded as soon as the call runs, so an empty list proves that a check
                    // stopped the action before the backend was asked.
                    calls << name;
                    co_return Json{{"ok", true}};
                },
                .formalSalutation = [this] { return formal; },
                .toast = &toasts};
    }
};

// Keeps three outcomes apart: the count, an invalid QVariant for a tab without a badge, and the
// text "no tab" when the key is not listed. A vanished tab therefore cannot pass for one that has
// nothing to show.
QVariant badgeOf(const QVariantList& tabs, const char* key) {
    for (const QVariant& t : tabs)
        if (t.toMap().value(u"key"_qs) == QString::fromUtf8(key)) {
            const QVariant b = t.toMap().value(u"badge"_qs);
            return b.isValid() ? b.toMap().value(u"count"_qs) : QVariant();
        }
    return QVariant(u"no tab"_qs);
}

QStringList keysOf(const QVariantList& tabs) {
    QStringList out;
    for (const QVariant& t : tabs) out << t.toMap().value(u"key"_qs).toString();
    return out;
}

TEST(CommunicationViewModelTest, LoadingEndsWhenEachBaseFeedDeliveredOrFailedAndEachFailureHasItsToast) {
    Feeds f;
    CommunicationViewModel vm(f.deps());
    QObject screen;
    vm.attachContext(&screen);
    // Four feeds decide about loading: templates, mails, patients and office. A failure counts as
    // an answer just like a value, so with three of them in, the screen still loads, and the
    // office's error ends it.
    EXPECT_TRUE(vm.state().isLoading);
    f.templates.add({});
    f.mails.addError({u"db"_qs, {}});
    f.patients.add({});
    EXPECT_TRUE(vm.state().isLoading);
    f.office.addError({u"db"_qs, {}});
    EXPECT_FALSE(vm.state().isLoading);
    f.letters.addError({u"db"_qs, {}});
    // Letters have no part in the loading rule; a late value never brings it back.
    f.mails.add({});
    EXPECT_FALSE(vm.state().isLoading);
    // One toast for each failed feed, in the order of the failures. The later value for the mails
    // neither removes nor repeats theirs.
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              (QStringList{u"Laden der versendeten E-Mails fehlgeschlagen."_qs, u"Laden der Praxis fehlgeschlagen."_qs,
                           u"Laden der Briefe fehlgeschlagen."_qs}));
}

TEST(CommunicationViewModelTest, TheSettingsTabNeedsAKnownPersonWithTheSettingsRightAndShowsTheSwitchOff) {
    struct Case {
        const char* name;
        AppLockState lock;
        UserRole role;
        bool settings;
    };
    // Left as constructed: nobody is active.
    AppLockState nobody;
    AppLockState localProfile;
    localProfile.activeAccessType = ActiveAccessType::localUser;
    localProfile.activeUserProfileId = 7;
    AppLockState localWithoutProfile;
    localWithoutProfile.activeAccessType = ActiveAccessType::localUser;
    // The same admin rights occur with four lock states and the same lock state with two roles.
    // This shows that neither the right nor a known person is enough alone, and that local access
    // needs a profile id.
    const Case cases[] = {
        {"signed-in admin", test::adminSignedIn(), UserRole::admin, true},
        {"signed-in receptionist", test::adminSignedIn(), UserRole::receptionist, false},
        {"local profile with the right", localProfile, UserRole::admin, true},
        {"local access without a profile", localWithoutProfile, UserRole::admin, false},
        {"nobody, whatever the rights", nobody, UserRole::admin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feeds f;
        CommunicationViewModel vm(f.deps());
        f.rights.add(OfficePermissions::resolve(c.role, std::nullopt));
        // The rights arrive first on purpose. Until the lock state is known, even admin rights
        // must not open the settings.
        EXPECT_FALSE(vm.isAdmin());  // no lock state yet
        f.lock.add(c.lock);
        EXPECT_EQ(vm.isAdmin(), c.settings);
        const QStringList keys = keysOf(vm.tabs());
        // The settings tab comes last when it is shown; without it the list ends with the
        // feedback.
        EXPECT_EQ(keys.last(), c.settings ? u"einstellungen" : u"feedback");
        f.messaging.add(false);
        // Sending switched off puts a 1 on the tab as a hint, and switching it on removes the
        // badge. Without the right, both lookups find no tab.
        EXPECT_EQ(badgeOf(vm.tabs(), "einstellungen"), c.settings ? QVariant(1) : QVariant(u"no tab"_qs));
        f.messaging.add(true);
        EXPECT_EQ(badgeOf(vm.tabs(), "einstellungen"), QVariant(c.settings ? QVariant() : QVariant(u"no tab"_qs)));
    }
}

TEST(CommunicationViewModelTest, TheBadgesCountAllHeldMailsTheListedFailuresAndTheOpenLetters) {
    Feeds f;
    CommunicationViewModel vm(f.deps());
    // Subjects are built from the id ("S1", "S2"), which lets the search below pick out a single
    // mail. The provider tells a letter from an e-mail.
    auto m = [](qint64 id, const char* status, const char* provider = "resend") {
        SentEmail s;
        s.id = id, s.status = QString::fromUtf8(status), s.provider = QString::fromUtf8(provider);
        s.subject = u"S"_qs + QString::number(id);
        return s;
    };
    SentEmail heldA = m(1, "pending"), heldB = m(2, "pending");
    // A pending mail with a hold_kind is one that waits for approval; the pending letter 5 has
    // none and stays out of that count.
    heldA.metadata["hold_kind"] = "recall";
    heldB.metadata["hold_kind"] = "birthday";
    f.mails.add({heldA, heldB, m(3, "failed"), m(4, "failed", "letter"), m(5, "pending", "letter"), m(6, "sent")});
    vm.pendingMailSearch()->setText(u"S1"_qs);
    EXPECT_EQ(vm.filteredPendingMailApprovals().size(), 1u);
    const QVariantList tabs = vm.tabs();
    EXPECT_EQ(badgeOf(tabs, "terminaenderungen"), QVariant(2));  // the search hides one, the badge counts both
    EXPECT_EQ(badgeOf(tabs, "email"), QVariant(1));              // the failed letter shows on "Briefversand"
    // Two letters exist, 4 failed and 5 pending, but the badge shows 1: the failed one does not
    // count as open.
    EXPECT_EQ(badgeOf(tabs, "briefversand"), QVariant(1));
    EXPECT_EQ(badgeOf(tabs, "feedback"), QVariant());
}

TEST(CommunicationViewModelTest, TheFooterEditorFollowsTheRecordOnlyWhileClosedAndThePreviewIsSanitised) {
    Feeds f;
    CommunicationViewModel vm(f.deps());
    EXPECT_EQ(vm.footerHtml()->text(), u"");
    // An answer without a practice differs from no answer yet: the field was empty before and now
    // shows the default footer.
    f.office.add(std::nullopt);
    EXPECT_EQ(vm.footerHtml()->text(), u"<p>Mit freundlichen Grüßen<br>Dein Praxisteam</p>");
    f.formal = true;
    EXPECT_EQ(vm.defaultFooterHtml(), u"<p>Mit freundlichen Grüßen<br>Ihr Praxisteam</p>");
    Office o;
    o.id = 1;
    o.emailFooterHtml = u"  <p>Praxis <b>Nord</b><script>alert(1)</script></p>  "_qs;
    f.office.add(o);
    // The editor gets the stored text trimmed but otherwise untouched, script included, so that
    // the user edits what is really there. Cleaning applies to the preview.
    EXPECT_EQ(vm.footerHtml()->text(), u"<p>Praxis <b>Nord</b><script>alert(1)</script></p>");
    EXPECT_FALSE(vm.footerHtmlPreview().contains(u"script"));
    EXPECT_TRUE(vm.footerHtmlPreview().contains(u"Nord"));

    vm.startEditingFooterHtml();
    vm.footerHtml()->setText(u"<p>Mein Entwurf</p><img src=\"https://tracker.example/x.png\">"_qs);
    o.emailFooterHtml = u"<p>Von woanders</p>"_qs;
    // The record changes during editing. Following it now would overwrite the draft, so the field
    // keeps its text and the new value is merely remembered.
    f.office.add(o);
    EXPECT_EQ(vm.footerHtml()->text(), u"<p>Mein Entwurf</p><img src=\"https://tracker.example/x.png\">");
    EXPECT_TRUE(vm.footerHtmlPreview().contains(u"Mein Entwurf"));
    // An image from another host is dropped from the preview, while the draft in the editor keeps
    // it.
    EXPECT_FALSE(vm.footerHtmlPreview().contains(u"tracker"));
    vm.footerHtml()->setText(u"   "_qs);
    // A blank draft makes the preview fall back to the practice's current footer, here the one
    // that arrived during editing.
    EXPECT_TRUE(vm.footerHtmlPreview().contains(u"Von woanders"));
    vm.cancelEditingFooterHtml();
    EXPECT_FALSE(vm.state().isEditingFooterHtml);
    // Cancelling returns to the newest record, not to the text the editor was opened with.
    EXPECT_EQ(vm.footerHtml()->text(), u"<p>Von woanders</p>");
}

TEST(CommunicationViewModelTest, ABlankAddressOrAMailWithoutIdIsNeverSentAndAFooterWithoutPracticeIsNotSaved) {
    Feeds f;
    CommunicationViewModel vm(f.deps());
    SentEmail failed;
    failed.id = 9, failed.status = u"failed"_qs;
    SentEmail unsaved;
    unsaved.status = u"failed"_qs;
    // Three blanks are trimmed to nothing, so this stops before any call. The next line stops as
    // well, because a mail without an id cannot be named to the backend.
    EXPECT_FALSE(test::await(vm.retryFailedEmail(failed, u"   "_qs)));
    EXPECT_FALSE(test::await(vm.retryFailedEmail(unsaved, u"a@b.de"_qs)));
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_TRUE(test::await(vm.retryFailedEmail(failed, u" neu@example.org "_qs)));
    EXPECT_EQ(f.calls, (QStringList{u"retry_failed_email"_qs}));
    EXPECT_EQ(f.toasts.of(u"info"_qs), (QStringList{u"E-Mail wurde erneut versendet."_qs}));

    f.office.add(std::nullopt);
    vm.startEditingFooterHtml();
    test::await(vm.saveFooterHtml());
    // The earlier refusals gave no info toast, and this one names the missing practice. The editor
    // stays open and the saving flag is down again, so the user can go on.
    EXPECT_EQ(f.toasts.of(u"error"_qs), (QStringList{u"Praxisdaten fehlen."_qs}));
    EXPECT_TRUE(vm.state().isEditingFooterHtml);
    EXPECT_FALSE(vm.state().isSavingFooterHtml);
}

TEST(CommunicationViewModelTest, SortingAndTheLetterFilterChangeOnlyWhatTheyName) {
    Feeds f;
    CommunicationViewModel vm(f.deps());
    const CommunicationState before = vm.state();
    vm.sortSentEmails(u"status"_qs, true);
    EXPECT_EQ(vm.sentEmailSortColumn(), u"status"_qs);
    EXPECT_TRUE(vm.sentEmailSortAscending());
    // The sort order is kept outside the state, so changing it leaves the whole state equal to the
    // copy taken before.
    EXPECT_EQ(vm.state(), before);
    vm.toggleLetterFilter(u"open"_qs, true);
    vm.toggleLetterFilter(u"failed"_qs, true);
    vm.toggleLetterFilter(u"open"_qs, false);
    // The set goes from open to open and failed, and then to failed alone: switching one filter
    // off leaves the others.
    EXPECT_EQ(vm.state().letterFilters, (std::set<QString>{u"failed"_qs}));
    vm.toggleLetterFilterRow();
    EXPECT_TRUE(vm.state().showLetterFilter);
    vm.toggleLetterFilterRow();
    EXPECT_FALSE(vm.state().showLetterFilter);
}

}  // namespace
}  // namespace halvex
