#include "app_main.h"

#include "build_settings.h"
#include "core/app_lifecycle.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/database/database_key.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/di/startup_support.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_filters.h"
#include "data/services/crash_report/crash_report_client.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/pdf/pdf_fonts.h"
#include "data/services/preferences/preferences.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/secure_storage/platform/linux/platform_secure_storage.h"
#include "data/services/session/session_handler.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/update_notice/update_notice_service.h"
#include "data/services/url_scheme/url_scheme_registration.h"
#include "ui/office/main/view_services.h"
#include "ui/office/navigation/session_navigation.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/main/quit_guard.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/theme/app_fonts.h"
#include "ui/shared/views/image/image_file_picker.h"
#include "ui/shared/views/pdf/desktop_document_output.h"
#include "ui/shared/views/pdf/toolkit_texts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPluginLoader>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <future>

namespace halvex {

namespace {

constexpr int kCrashStartRaceMs = 3000;
constexpr int kVersionCheckTimeoutMs = 5000;
constexpr int kReportWaitMs = 3000;
constexpr QSize kMinimumWindowSize{400, 600};

// A setting of the build, or of the run when the environment names one (development and tests point the
// program at a backend stand-in this way).
QString setting(const char* environment, const char* built) {
    const QString value = qEnvironmentVariable(environment);
    return value.isEmpty() ? QString::fromUtf8(built) : value;
}

BackendConfig backendConfig() {
    BackendConfig c = BackendConfig::fromBuildSettings();
    if (qEnvironmentVariableIsSet("HALVEX_BACKEND_URL")) {
        c.url = qEnvironmentVariable("HALVEX_BACKEND_URL");
        while (c.url.endsWith(u'/')) c.url.chop(1);
    }
    if (qEnvironmentVariableIsSet("HALVEX_PUBLISHABLE_KEY")) c.publishableKey = qEnvironmentVariable("HALVEX_PUBLISHABLE_KEY");
    return c;
}

QString appDataDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir;
}

// The start-up of the application: crash reporting, the error hooks, the window, the backend client, the
// URL scheme, the version gate, the service registry with the local database, the root view.
class Startup : public Application {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY phaseChanged)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString downloadsUrl READ downloadsUrl CONSTANT)

public:
    Startup(const QStringList& arguments, HostMessenger* messenger, QQuickView& window)
        : m_messenger(messenger), m_window(window), m_views([this]() -> CrashReporter* { return m_crash.get(); }) {
        for (const QString& a : arguments) {
            if (a == u"--exit-after-start"_qs)
                m_exitAfterStart = true;
            else if (a.startsWith(u"de.halvex.praxis://"_qs))
                m_pendingLinks << a;
        }
    }

    QString phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }
    QString updateMessage() const { return m_updateMessage; }
    QString downloadsUrl() const { return QString::fromUtf8(build::kDownloadsUrl); }

    // The error view of a view that failed to build: one report per failure type.
    Q_INVOKABLE void reportViewFailure(const QString& typeName, const QString& library, const QString& stack) {
        m_views.report(typeName, library, stack);
    }
    // Rebuilds the whole view tree below the root; services and the local database stay.
    Q_INVOKABLE void requestRebirth() {
        if (m_crash) {
            auto t = m_crash->captureMessage(u"Fehlerfläche: Anwendung neu geladen"_qs, CrashLevel::Warning);
        }
        requestAppRebirth();
    }

    // The window holds the root component: the start-up may show its result.
    void viewIsReady() {
        m_viewReady = true;
        Q_EMIT viewReady();
    }

    void openLink(const QString& link) override {
        m_pendingLinks << link;
        if (m_backend) handlePendingLinks();
    }

    void begin() {
        connect(m_window.engine(), &QQmlEngine::warnings, this, [](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors) reportFrameworkError({e.toString(), u"qml"_qs});
        });
        auto t = startCrashReporting();
        QTimer::singleShot(kCrashStartRaceMs, this, [this] { startAppOnce(); });
    }

Q_SIGNALS:
    void phaseChanged();
    void viewReady();

private:
    QCoro::Task<void> startCrashReporting() {
        CrashReportOptions options;
        options.dsn = setting("HALVEX_CRASH_DSN", build::kCrashDsn);
        options.release = u"halvex@"_qs + QString::fromUtf8(build::kVersion);
        options.beforeSend = [](const std::exception_ptr& e) { return !isExpectedAuthNoise(e); };
        options.beforeBreadcrumb = [](const CrashBreadcrumb& b) { return !isDroppedBreadcrumb(b); };
        options.nativeReportDir = appDataDir() + u"/crash-reports"_qs;
        m_crash = std::make_unique<CrashReportClient>(options);
        QPointer<Startup> self(this);
        try {
            co_await m_crash->start();
            if (!self) co_return;
            // Crash reporting's hook for framework errors; the start-up filter goes in front of it. When the
            // body began without waiting for crash reporting, its filter stays the only handler.
            CrashReportClient* crash = m_crash.get();
            if (!m_started) frameworkErrorHandler() = [crash](const FrameworkError& e) {
                CrashScope scope;
                scope.tags.insert(u"source"_qs, u"framework"_qs);
                scope.tags.insert(u"library"_qs, e.library);
                auto t = crash->captureMessage(e.description, CrashLevel::Error, scope);
            };
        } catch (const std::exception& e) {
            debugLog(u"Sentry-Init fehlgeschlagen, starte App ohne Sentry: "_qs + QString::fromUtf8(e.what()) + u"\n"_qs);
        }
        if (self) startAppOnce();
    }

    void startAppOnce() {
        if (m_started) return;
        m_started = true;
        auto t = startApp();
    }

    // Sends an error report and waits for it at most 3 s; its own failures are ignored.
    QCoro::Task<void> reportAndWait(std::exception_ptr error) {
        CrashReporter* crash = m_crash.get();
        co_await runWithTimeout([crash, error]() -> QCoro::Task<void> { co_await crash->captureException(error); },
                                kReportWaitMs);
    }

    // The pages the start opens on (the shell with the calendar, or the sign-in) load on the engine's loader
    // thread from now on, so that the root view finds their types ready; held until the start's first frame.
    void preloadStartPages(bool signedIn) {
        const std::vector<QUrl> pages =
            signedIn ? std::vector<QUrl>{mainScaffoldRoute().page, findTabRoute(route_names::kCalendar)->page}
                     : std::vector<QUrl>{findRoute(route_names::kLogin)->page};
        for (const QUrl& page : pages)
            m_preloads.push_back(std::make_unique<QQmlComponent>(m_window.engine(), page, QQmlComponent::Asynchronous));
    }

    void setPhase(const QString& phase) {
        m_phase = phase;
        AppValues::instance().setStartFramePending(true);
        Q_EMIT phaseChanged();
        // The first frame of the final result.
        connect(&m_window, &QQuickWindow::frameSwapped, this, [this, phase] { onFinalFrame(phase); }, Qt::SingleShotConnection);
        m_window.update();
    }

    // The screens the root view loads by address when they are first needed (the lock views, the
    // first-run screen, the logout cover, the update and import screens, the calendar's day and
    // nine-week views): their types load on the
    // engine's loader thread once the start's first frame is drawn, so that they show at once then.
    void preloadOnDemandScreens() {
        static constexpr const char16_t* kScreens[] = {
            u"ui/shared/lock/LockScreen.qml",           u"ui/shared/lock/QuestionnaireLockView.qml",
            u"ui/shared/lock/LockPinPrompt.qml",        u"ui/shared/main/OnboardingLayer.qml",
            u"ui/shared/views/sync/LogoutOverlayView.qml", u"ui/shared/views/ForceUpdateScreen.qml",
            u"ui/shared/views/ImportModeScreen.qml",    u"ui/shared/views/error/BuildErrorView.qml",
            u"ui/office/screens/calendar/day/CalendarDayView.qml",
            u"ui/office/screens/calendar/week/MovariMultiWeekView.qml",
        };
        for (const char16_t* screen : kScreens)
            m_onDemand.push_back(std::make_unique<QQmlComponent>(
                m_window.engine(), QUrl(u"qrc:/qt/qml/Halvex/"_qs + QString::fromUtf16(screen)), QQmlComponent::Asynchronous));
    }

    void onFinalFrame(const QString& phase) {
        AppValues::instance().setStartFramePending(false);
        m_preloads.clear();
        if (phase == u"root"_qs && m_onDemand.empty()) preloadOnDemandScreens();
        debugLog(u"✅ Start beendet: "_qs + phase);
        if (m_exitAfterStart)
            QTimer::singleShot(0, [phase] { QCoreApplication::exit(phase == u"root"_qs ? 0 : phase == u"update"_qs ? 3 : 4); });
    }

    QCoro::Task<void> startApp() {
        QPointer<Startup> self(this);
        // 1. The toolkit runs already (the host created it); its application state is published from now on.
        m_lifecycle = watchApplicationState();
        // 2. The framework error filter in front of crash reporting's handler.
        installFrameworkErrorFilter();
        // 3. The error-view builder is reportViewFailure, called by the root view's loaders.
        // 4. The window: own caption bar (frameless), minimum size (not waited for).
        m_window.setFlag(Qt::FramelessWindowHint, true);
        m_window.setMinimumSize(kMinimumWindowSize);
        // Closing it waits for the confirmed writes still running (owned by the window).
        new QuitGuard(m_window);

        // 5. The backend client with the stored session.
        try {
            m_storage = co_await createPlatformSecureStorage(appDataDir(), DatabaseKeyService::key());
            if (!self) co_return;
            m_backend = std::make_unique<BackendClient>(backendConfig(), *m_storage);
            co_await m_backend->auth().initialize();
            if (!self) co_return;
        } catch (const std::exception& e) {
            debugLog(u"❌ Backend-Client nicht gestartet: "_qs + QString::fromUtf8(e.what()));
            m_errorText = QString::fromUtf8(e.what());
            setPhase(u"bootError"_qs);
            co_return;
        }
        debugLog(m_backend->auth().currentSession() ? u"🔐 Gespeicherte Sitzung wiederhergestellt."_qs
                                                    : u"🔒 Keine gespeicherte Sitzung."_qs);
        preloadStartPages(m_backend->auth().currentSession().has_value());

        // 6. The URL scheme for this user.
        registerPraxisUrlScheme();

        // 7. The minimum-version gate, on an instance of its own.
        const QUrl backendUrl(m_backend->config().url);
        if (isOfflineFor(backendUrl)) {
            debugLog(u"📴 Versions-Check beim Start übersprungen (offline)."_qs);
        } else {
            auto gate = std::make_shared<ForceUpdateServiceImpl>(*m_backend, QString::fromUtf8(build::kVersion));
            const TimedOutcome outcome =
                co_await runWithTimeout([gate]() -> QCoro::Task<void> { co_await gate->check(); }, kVersionCheckTimeoutMs);
            if (!self) co_return;
            if (outcome.timedOut)
                debugLog(u"Versions-Check beim Start fehlgeschlagen: Zeitueberschreitung nach 5 s"_qs);
            else if (outcome.error)
                debugLog(u"Versions-Check beim Start fehlgeschlagen: "_qs + halvex::exceptionText(outcome.error, u"unbekannter Fehler"_qs));
            else if (gate->updateRequired()) {
                m_updateMessage = gate->message().value_or(QString());
                setPhase(u"update"_qs);
                co_return;
            }
        }

        // 8. The service registry, with one reset of the local database if it fails.
        ServiceRegistry& registry = ServiceRegistry::instance();
        m_context.storage = m_storage.get();
        m_context.backend = m_backend.get();
        m_context.crashReporter = m_crash.get();
        m_context.location = DatabaseLocation::standard();
        m_context.databaseKey = DatabaseKeyService::key();
        m_context.installedVersion = QString::fromUtf8(build::kVersion);
        m_preferences = std::make_unique<SettingsPreferences>(appDataDir() + u"/preferences.ini"_qs);
        m_context.preferences = m_preferences.get();
        m_context.registerViewServices = provideViewServices;
        m_context.imagePicker = pickImageFile;
        m_context.messenger = m_messenger;
        DocumentOutput::setShared(std::make_shared<DesktopDocumentOutput>());
        setShellPreferences(m_preferences.get());
        const auto failure = co_await fillWithOneRetry(
            [&registry, this]() { return initServiceLocator(registry, m_context); },
            [&registry, this](std::exception_ptr error) { return resetLocalDatabaseAndRetry(registry, error); });
        if (!self) co_return;
        if (failure) {
            m_errorText = *failure;
            setPhase(u"bootError"_qs);
            co_return;
        }

        // 9. The patient salutation follows the practice record.
        registry.get<SalutationService>().bindToLocalOffice();
        // 10. Usage tracking: init, then the event "app_opened"; not awaited.
        auto tracking = startTracking(registry.get<TrackingService>());
        // 11. The root view, once the window holds the root component (the session handling navigates in it).
        if (!m_viewReady) {
            co_await qCoro(this, &Startup::viewReady);
            if (!self) co_return;
        }
        setPhase(u"root"_qs);
        // 12. Session handling: the restored session and every later auth event; not awaited. While
        // nobody is signed in the shell is made behind the login page.
        m_sessionNavigation = std::make_unique<SessionNavigation>(std::function<AppRouter*()>{}, nullptr, true);
        m_session = std::make_unique<SessionHandler>(*m_backend, *m_preferences, registry, m_sessionNavigation->rootView());
        m_sessionNavigation->follow(*m_session);
        SessionHandler::setShared(m_session.get());
        auto session = initSupabase();
        handlePendingLinks();
    }

    // The registry keeps the tracking service for the life of the process.
    static QCoro::Task<void> startTracking(TrackingService& tracking) {
        try {
            co_await tracking.init();
            tracking.track(u"app_opened"_qs);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Tracking nicht gestartet: "_qs + QString::fromUtf8(e.what()));
        }
    }

    QCoro::Task<bool> resetLocalDatabaseAndRetry(ServiceRegistry& registry, std::exception_ptr firstError) {
        co_await reportAndWait(firstError);
        std::exception_ptr error;
        try {
            m_context.localDatabaseReset = true;
            // The open database is closed and every started service stopped before its files go.
            try {
                co_await registry.reset();
            } catch (const std::exception& e) {
                debugLog(u"⚠️ Registry-Reset fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
            }
            const DatabaseLocation& location = m_context.location;
            QDir().mkpath(location.folder);
            deleteDatabaseFiles(location.currentPath());
            deleteDatabaseFiles(location.legacyPath());
            debugLog(u"🧹 Lokale Datenbank zurueckgesetzt — zweiter Startversuch."_qs);
            co_await initServiceLocator(registry, m_context);
            co_return true;
        } catch (...) {
            error = std::current_exception();
        }
        debugLog(u"❌ Datenbank-Reset fehlgeschlagen: "_qs + halvex::exceptionText(error, u"unbekannter Fehler"_qs));
        co_await reportAndWait(error);
        co_return false;
    }

    // Links are acted on only when they answer a sign-in this installation started (a PKCE verifier is
    // waiting); their codes never reach the debug output.
    // While a patient has the device (questionnaire mode) they wait until the mode has ended.
    void handlePendingLinks() {
        if (m_pendingLinks.isEmpty()) return;
        ServiceRegistry& registry = ServiceRegistry::instance();
        if (registry.isRegistered<AppLockService>()) {
            AppLockService& lock = registry.get<AppLockService>();
            if (lock.currentState().questionnaireActive) {
                debugLog(u"⏭️ App-Link im Fragebogen-Modus zurückgehalten."_qs);
                if (!m_linksHeld.active())
                    m_linksHeld = lock.observeState().listen(this, [this](const AppLockState& s) {
                        if (s.questionnaireActive) return;
                        QTimer::singleShot(0, this, [this] {
                            m_linksHeld = {};
                            handlePendingLinks();
                        });
                    });
                return;
            }
        }
        const QStringList links = std::exchange(m_pendingLinks, {});
        for (const QString& link : links) auto t = handleLink(QUrl(link));
    }

    QCoro::Task<void> handleLink(QUrl url) {
        if (!isLoginCallbackLink(url)) {
            debugLog(u"⏭️ App-Link ignoriert (kein Login-Rueckruf)."_qs);
            co_return;
        }
        QPointer<Startup> self(this);
        try {
            // A link that carries an error (expired, already used) holds no secret: it is reported
            // whichever flow sent it.
            const QUrlQuery query(url.query());
            const bool carriesError = query.hasQueryItem(u"error"_qs) || query.hasQueryItem(u"error_code"_qs);
            const auto verifier = co_await m_storage->read(AuthClient::kVerifierKey);
            if (!self) co_return;
            if (!carriesError && (!verifier || verifier->isEmpty())) {
                debugLog(u"⏭️ Login-Rueckruf ohne eigenen Anmeldevorgang ignoriert."_qs);
                co_return;
            }
            const bool handled = co_await m_backend->auth().handleCallbackUrl(url);
            if (self) debugLog(handled ? u"✅ Login-Rueckruf angenommen."_qs : u"⏭️ Login-Rueckruf nicht erkannt."_qs);
        } catch (const BackendException& e) {
            debugLog(u"❌ Login-Rueckruf fehlgeschlagen: "_qs + e.code.value_or(QString::number(e.status)));
        } catch (const std::exception& e) {
            debugLog(u"❌ Login-Rueckruf fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        }
    }

    HostMessenger* m_messenger;
    QQuickView& m_window;
    ViewFailureReporter m_views;
    std::unique_ptr<CrashReportClient> m_crash;
    std::unique_ptr<SecureStorage> m_storage;
    std::unique_ptr<BackendClient> m_backend;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SessionNavigation> m_sessionNavigation;
    std::unique_ptr<SessionHandler> m_session;
    ServiceLocatorContext m_context;
    Subscription m_lifecycle;
    QStringList m_pendingLinks;
    Subscription m_linksHeld;
    QString m_phase = u"starting"_qs;
    QString m_errorText;
    QString m_updateMessage;
    bool m_started = false;
    bool m_exitAfterStart = false;
    bool m_viewReady = false;
    std::vector<std::unique_ptr<QQmlComponent>> m_preloads;
    std::vector<std::unique_ptr<QQmlComponent>> m_onDemand;
};

}  // namespace

std::future<void> openStartPlugins() {
    // In the order the start's types import them.
    static constexpr const char16_t* kModules[] = {
        u"QtQml/WorkerScript",     u"QtQuick/Layouts",         u"Qt5Compat/GraphicalEffects",
        u"Qt5Compat/GraphicalEffects/private", u"QtQuick/Controls/Basic", u"QtQuick/Templates",
        u"QtQuick/Controls/Basic/impl", u"QtQuick/Shapes",     u"QtQuick/Window",
    };
    return std::async(std::launch::async, [] {
        const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        for (const char16_t* module : kModules) {
            const QString dir = imports + u'/' + QString::fromUtf16(module);
            QFile qmldir(dir + u"/qmldir"_qs);
            if (!qmldir.open(QIODevice::ReadOnly)) continue;
            // "plugin <name>" or "optional plugin <name>"
            for (const QByteArray& line : qmldir.readAll().split('\n')) {
                const QList<QByteArray> words = line.simplified().split(' ');
                const qsizetype at = words.value(0) == "optional" ? 1 : 0;
                if (words.size() < at + 2 || words[at] != "plugin") continue;
                QPluginLoader(dir + u"/lib"_qs + QString::fromUtf8(words[at + 1]) + u".so"_qs).load();
                break;
            }
        }
    });
}

std::unique_ptr<Application> appMain(const QStringList& arguments, HostMessenger* messenger, QQuickView& window) {
    // Every view shows German (Germany) texts, dates and numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The toolkit's own German texts of its standard components.
    installToolkitGermanTexts();
    // The bundled fonts register on a thread of their own while the root component loads; the font
    // database is thread-safe, and the root's first object waits for them. The window holds no text before
    // them, so it does not follow their registration: following it, its first frame would empty the font
    // engine cache and lay out every text of the start once more.
    const bool followsFonts = QObject::disconnect(qApp, SIGNAL(fontDatabaseChanged()), &window, nullptr);
    auto fonts = std::async(std::launch::async, [] {
        const bool loaded = appFontsLoaded();
        pdf::registerPdfFonts();
        return loaded;
    });
    // The TLS backend (its plugin and the crypto libraries) loads on a thread of its own as well: the
    // first socket of the root's views would load it on this thread while the root is created.
    auto tls = std::async(std::launch::async, [] { (void)QSslConfiguration::defaultConfiguration(); });
    // Qt 6.4 does not search the resource root of QML modules by itself.
    window.engine()->addImportPath(u"qrc:/qt/qml"_qs);
    auto startup = std::make_unique<Startup>(arguments, messenger, window);
    window.rootContext()->setContextProperty(u"startup"_qs, startup.get());
    // The root component's types load on the engine's loader thread while the start-up reads the stored
    // session and opens the local database here.
    const QUrl source(u"qrc:/qt/qml/Halvex/ui/shared/main/Main.qml"_qs);
    auto* component = new QQmlComponent(window.engine(), source, QQmlComponent::Asynchronous, &window);
    startup->begin();
    if (component->isLoading()) {
        QEventLoop loading;
        QObject::connect(component, &QQmlComponent::statusChanged, &loading, &QEventLoop::quit);
        loading.exec();
    }
    tls.wait();
    if (!fonts.get()) debugLog(u"⚠️ Nicht alle Schriften der Anwendung konnten geladen werden."_qs);
    // Fonts added later (a document's faces) lay the window's texts out anew as before.
    if (followsFonts) QObject::connect(qApp, SIGNAL(fontDatabaseChanged()), &window, SLOT(handleFontDatabaseChanged()));
    QObject* root = component->isReady() ? component->create(window.rootContext()) : nullptr;
    if (!root) {
        for (const QQmlError& e : component->errors()) debugLog(u"❌ "_qs + e.toString());
        return nullptr;
    }
    window.setContent(source, component, root);
    startup->viewIsReady();
    return startup;
}

}  // namespace halvex

#include "app_main.moc"
