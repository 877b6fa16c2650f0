#include "platform/linux/local_socket_single_instance.h"

#include "core/debug_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace halvex::host {

namespace {

constexpr const char* kSocketName = "de.halvex.praxis.sock";

bool peerIsSameUser(qintptr descriptor) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    return cred.uid == geteuid();
}

}  // namespace

// Lives on the channel's thread: accepts hand-offs, answers them and passes their links to the owner.
class LocalSocketSingleInstance::Listener : public QObject {
public:
    explicit Listener(LocalSocketSingleInstance* owner) : m_owner(owner), m_server(this) {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&m_server, &QLocalServer::newConnection, this, &Listener::onNewConnection);
    }

    bool listen(const QString& path, QString* error) {
        if (m_server.listen(path)) return true;
        *error = m_server.errorString();
        return false;
    }
    void close() { m_server.close(); }

private:
    void onNewConnection();

    // The owner stops this thread before it goes; an event posted to it dies with it.
    LocalSocketSingleInstance* m_owner;
    QLocalServer m_server;
};

LocalSocketSingleInstance::LocalSocketSingleInstance(QString folder, QObject* parent)
    : SingleInstance(parent), m_folder(std::move(folder)) {
    m_thread.setObjectName(u"single-instance"_qs);
}

LocalSocketSingleInstance::~LocalSocketSingleInstance() {
    if (!m_listener) return;
    QMetaObject::invokeMethod(m_listener, [l = m_listener] { l->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_listener;
}

bool LocalSocketSingleInstance::isPrivateFolder(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
}

namespace {

// The user's own 0700 folder below the temporary folder, created when missing.
std::optional<QString> privateTempFolder() {
    const QString own = QDir::tempPath() + u"/halvex-"_qs + QString::number(geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);  // fails harmlessly when it exists; checked below
    if (LocalSocketSingleInstance::isPrivateFolder(own)) return own;
    return std::nullopt;
}

bool fitsSocketAddress(const QString& path) { return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)); }

}  // namespace

std::optional<QString> LocalSocketSingleInstance::privateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) return runtime;
    return privateTempFolder();
}

std::optional<QString> LocalSocketSingleInstance::socketPath() const {
    const std::optional<QString> folder = m_folder.isEmpty() ? privateRuntimeFolder()
                                          : isPrivateFolder(m_folder) ? std::optional(m_folder)
                                                                      : std::nullopt;
    if (!folder) return std::nullopt;
    const QString path = *folder + u'/' + QString::fromLatin1(kSocketName);
    if (fitsSocketAddress(path)) return path;
    // A socket address holds 107 bytes: a deeper folder gets its socket in the user's own temporary
    // folder, named after the folder so that every folder keeps an instance of its own.
    const auto own = privateTempFolder();
    if (!own) return std::nullopt;
    const QByteArray tag = QCryptographicHash::hash(QFile::encodeName(*folder), QCryptographicHash::Sha256).toHex().left(16);
    const QString fallback = *own + u"/de.halvex.praxis-"_qs + QString::fromLatin1(tag) + u".sock"_qs;
    if (fitsSocketAddress(fallback)) return fallback;
    return std::nullopt;
}

bool LocalSocketSingleInstance::listen() {
    const auto path = socketPath();
    if (!path) {
        debugLog(u"⚠️ Kein privater Ordner für die Einzelinstanz – Links werden nicht übergeben."_qs);
        return false;
    }
    // Qt's server replaces a socket file in its place, so ask first whether an instance answers on it.
    QLocalSocket probe;
    probe.connectToServer(*path);
    if (probe.waitForConnected(500)) {
        debugLog(u"ℹ️ Eine andere Instanz läuft bereits; diese empfängt keine Links."_qs);
        return false;
    }
    QLocalServer::removeServer(*path);  // left by an instance that ended without cleaning up
    if (!m_listener) {
        m_listener = new Listener(this);
        m_listener->moveToThread(&m_thread);
        m_thread.start();
    }
    bool listening = false;
    QString error;
    QMetaObject::invokeMethod(
        m_listener, [&] { listening = m_listener->listen(*path, &error); }, Qt::BlockingQueuedConnection);
    if (listening) return true;
    debugLog(u"⚠️ Einzelinstanz-Kanal nicht geöffnet (%1) – Links werden nicht übergeben."_qs.arg(error));
    return false;
}

bool LocalSocketSingleInstance::handOff(const QString& link, int timeoutMs) {
    // Plain sockets: this runs before the toolkit's application object exists.
    const auto path = socketPath();
    if (!path) return false;
    const QByteArray data = link.toUtf8() + '\n';
    const QByteArray file = QFile::encodeName(*path);
    if (data.size() > kMaxLinkBytes + 1 || link.contains(u'\n')) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (file.size() >= int(sizeof addr.sun_path)) return false;
    std::memcpy(addr.sun_path, file.constData(), size_t(file.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool taken = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && peerIsSameUser(fd)) {
        const char* p = data.constData();
        qsizetype left = data.size();
        while (left > 0) {
            const ssize_t w = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
            if (w <= 0) break;
            p += w;
            left -= w;
        }
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        while (left == 0 && !answer.contains('\n') && t.elapsed() < timeoutMs) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, int(timeoutMs - t.elapsed())) <= 0) break;
            char buf[16];
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0) break;
            answer.append(buf, r);
        }
        taken = answer.startsWith("ok\n");
    }
    ::close(fd);
    return taken;
}

void LocalSocketSingleInstance::Listener::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            debugLog(u"🚫 Link-Übergabe eines fremden Benutzers abgewiesen."_qs);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxLinkBytes + 1 && !socket->canReadLine()) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine(kMaxLinkBytes + 2).trimmed();
            const QString link = QString::fromUtf8(line);
            const bool isAppLink = link.startsWith(QString::fromLatin1(kAppLinkPrefix));
            socket->write(isAppLink ? "ok\n" : "no\n");
            socket->flush();
            socket->disconnectFromServer();
            // Emitted on the owner's thread once its event loop runs, so a link that arrives while the
            // application still starts is kept for the receivers it connects meanwhile.
            if (isAppLink)
                QMetaObject::invokeMethod(m_owner, [owner = m_owner, link] { Q_EMIT owner->linkReceived(link); },
                                          Qt::QueuedConnection);
        });
    }
}

}  // namespace halvex::host
