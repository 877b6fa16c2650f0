#pragma once

#include "single_instance.h"

#include <QThread>

#include <optional>

namespace halvex::host {

// The single-instance channel on Linux: a local socket in a folder only the user can enter
// (XDG_RUNTIME_DIR when it is the user's own with mode 0700, else a 0700 folder of its own below the
// temporary folder), and on both ends a check that the peer process runs as the same user. The
// channel is served on a thread of its own, so a hand-off is answered while the application's own
// thread is busy (building its views, say); the links reach `linkReceived` on the owner's thread.
class LocalSocketSingleInstance : public SingleInstance {
    Q_OBJECT
public:
    // `folder`: the folder for the socket; empty: the user's runtime folder as above.
    explicit LocalSocketSingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~LocalSocketSingleInstance() override;

    bool listen() override;
    bool handOff(const QString& link, int timeoutMs = 3000) override;

    // The socket path; none when no private folder could be found or made. A folder too deep for a
    // socket address has its socket in the user's own temporary folder, under a name of its own.
    std::optional<QString> socketPath() const;
    // The user's private runtime folder (checked or created with mode 0700), none when that fails.
    static std::optional<QString> privateRuntimeFolder();
    // The folder exists, is no symbolic link, belongs to this user and only the user may enter it.
    static bool isPrivateFolder(const QString& path);

    static constexpr int kMaxLinkBytes = 8192;

private:
    class Listener;

    QString m_folder;
    QThread m_thread;
    Listener* m_listener = nullptr;
};

}  // namespace halvex::host
