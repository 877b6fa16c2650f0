#pragma once

#include "data/di/database_location.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_image_uploader.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace halvex {

class BackendClient;
class CrashReporter;
class HostMessenger;
class Preferences;
class SecureStorage;

namespace db {
class AppDatabase;
}

// What filling the registry needs from start-up: the clients created before it and where the database is.
struct ServiceLocatorContext {
    SecureStorage* storage = nullptr;
    BackendClient* backend = nullptr;
    CrashReporter* crashReporter = nullptr;
    DatabaseLocation location;
    QString databaseKey;       // 64 hexadecimal digits (the build's key)
    QString installedVersion;  // the program's version text
    // Set by the start-up reset: no legacy file is taken over afterwards.
    bool localDatabaseReset = false;
    // The device's preferences (report drafts); when none, services that need them fail at their lookup.
    Preferences* preferences = nullptr;
    // The view layer's registrations, made last of all (the breadcrumb trail of the detail pages); none
    // where no views are shown.
    std::function<void(ServiceRegistry&)> registerViewServices;
    // The file dialog for pictures, from the user interface; when none, no picture can be picked.
    ImagePicker imagePicker;
    // The host's native channels; when none, the devices they reach count as not available.
    HostMessenger* messenger = nullptr;
};

// Opens the local database at the current path (after the legacy takeover): prepares the file for the
// key (and the legacy per-device key), opens it with the key, WAL and the busy time-out, and removes the
// plaintext legacy file once the copy opened encrypted.
QCoro::Task<std::unique_ptr<db::AppDatabase>> openLocalDatabase(ServiceLocatorContext& context);

// Registers the local database asynchronously, waits for it, then its table access objects.
QCoro::Task<void> provideDatabase(ServiceRegistry& registry, ServiceLocatorContext& context);

// Every registration in its fixed order, then waits for the asynchronous ones. Fails with the first error;
// what was registered before it stays registered until a reset.
QCoro::Task<void> initServiceLocator(ServiceRegistry& registry, ServiceLocatorContext& context);

}  // namespace halvex
