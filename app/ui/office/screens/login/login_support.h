#pragma once

#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class BackendClient;

// What the sign-in screens ask of the platform (singleton LoginSupport).
class LoginSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString makerWebAddress READ makerWebAddress CONSTANT)
public:
    using QObject::QObject;
    // Starts the default mail program ("mailto:" without address); without one, while the context is
    // still shown, the dialog "E-Mail-App öffnen" says so.
    Q_INVOKABLE void openMailApp(QObject* context);
    // Opens a non-empty address in an external application; the answer is not read.
    Q_INVOKABLE void openExternal(const QString& url);
    QString makerWebAddress() const;

    // Tests replace the platform's opening of addresses (answers whether it opened).
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);
    static bool openUrl(const QUrl& url);
};

// The set-password screen's own state and its save: the new password (kept only while the screen is
// shown) and the busy flag.
class SetPasswordController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* passwordController READ passwordController CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit SetPasswordController(QObject* parent = nullptr);
    SetPasswordController(BackendClient& backend, QObject* parent = nullptr);

    TextController* passwordController() { return &m_password; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void save(QObject* context);
    // Back one screen when the router can go back; else the login screen replaces the stack (the
    // session is not ended).
    Q_INVOKABLE void cancel(QObject* router);
    QCoro::Task<void> saveTask(QPointer<QObject> context);

Q_SIGNALS:
    void busyChanged();

private:
    BackendClient& backend();
    void setBusy(bool busy);

    BackendClient* m_backend = nullptr;
    TextController m_password;
    bool m_busy = false;
};

// The invitation landing page's data: the invited address and the download addresses, read once from
// the backend table app_version, with the build's fallbacks.
class InviteAcceptedModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QObject* router MEMBER m_router)
    Q_PROPERTY(int entryId MEMBER m_entryId)
    Q_PROPERTY(QString invitedEmail READ invitedEmail NOTIFY emailChanged)
    Q_PROPERTY(QString windowsUrl READ windowsUrl NOTIFY urlsChanged)
    Q_PROPERTY(QString macOsUrl READ macOsUrl NOTIFY urlsChanged)
    Q_PROPERTY(QString appStoreUrl READ appStoreUrl CONSTANT)
    Q_PROPERTY(QString playStoreUrl READ playStoreUrl CONSTANT)
public:
    struct Fallbacks {
        QString windows;
        QString macOs;
        QString appStore;
        QString playStore;
    };
    explicit InviteAcceptedModel(QObject* parent = nullptr);
    InviteAcceptedModel(BackendClient& backend, Fallbacks fallbacks, QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    // Trimmed; present only when it holds an "@".
    QString invitedEmail() const;
    QString windowsUrl() const { return m_urls.value(u"windows"_qs, m_fallbacks.windows); }
    QString macOsUrl() const { return m_urls.value(u"macos"_qs, m_fallbacks.macOs); }
    QString appStoreUrl() const { return m_fallbacks.appStore; }
    QString playStoreUrl() const { return m_fallbacks.playStore; }
    const QMap<QString, QString>& urls() const { return m_urls; }

    QCoro::Task<void> loadDownloadUrls();
    // With a session the calendar, else the login screen with the invited address.
    Q_INVOKABLE void continueInWeb();

Q_SIGNALS:
    void emailChanged();
    void urlsChanged();

private:
    BackendClient& backend();

    BackendClient* m_backend = nullptr;
    Fallbacks m_fallbacks;
    QString m_email;
    QPointer<QObject> m_router;
    int m_entryId = 0;
    QMap<QString, QString> m_urls;
};

// The no-practice screen's only action.
class NoOfficeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    // The screen hands itself over on every build.
    Q_INVOKABLE void attachContext(QObject* context) { m_context = context; }
    // Starts the logout (default scope), not waited for.
    Q_INVOKABLE void logout();

private:
    QPointer<QObject> m_context;
};

}  // namespace halvex
