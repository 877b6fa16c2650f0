#pragma once

#include <QObject>
#include <QString>

namespace halvex::host {

inline constexpr const char* kAppLinkPrefix = "de.halvex.praxis://";

// One running instance per user. The running instance listens for app links; a second start hands its
// link over and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts listening (the first instance). False when another instance listens already or the channel
    // cannot be opened; the program then runs without receiving links.
    virtual bool listen() = 0;
    // Hands a link to the running instance; true when one took it.
    virtual bool handOff(const QString& link, int timeoutMs = 3000) = 0;

Q_SIGNALS:
    void linkReceived(const QString& link);
};

}  // namespace halvex::host
