#pragma once

#include <QStringList>

class QQmlApplicationEngine;

namespace halvex {

// What the host offers the application: its native channels (card reader, scanner, text recognition).
class HostMessenger {
public:
    virtual ~HostMessenger() = default;
};

// The application's entry point: the command-line arguments after the program name (UTF-8),
// the host's messenger and the engine whose window the host shows. Returns false when start-up failed.
bool appMain(const QStringList& arguments, HostMessenger* messenger, QQmlApplicationEngine& engine);

}  // namespace halvex
