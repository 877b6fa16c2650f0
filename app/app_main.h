#pragma once

#include "core/host_messenger.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <future>
#include <memory>

class QQuickView;

namespace halvex {

// The running application as the host sees it.
class Application : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // An app link handed over by a second start of the program.
    virtual void openLink(const QString& link) = 0;
};

// Opens the plugins of the Qt Quick modules the start imports, and the libraries behind them, on a thread
// of its own, so that the engine's type loader finds them open instead of opening them one after
// another while it loads the root component. To be called once the application object exists.
std::future<void> openStartPlugins();

// The application's entry point: the command-line arguments after the program name (UTF-8), the host's
// messenger and the top-level window with its engine. The window stays the host's; the application puts its
// views into it and runs its start-up. None when the root component cannot be loaded.
std::unique_ptr<Application> appMain(const QStringList& arguments, HostMessenger* messenger, QQuickView& window);

}  // namespace halvex
