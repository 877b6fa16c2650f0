#pragma once

#include <QString>

namespace halvex {

// The operating system this build runs on, as the backend's rows key it: "linux", "windows" or "macos".
// The version gate reads its row, usage events carry it.
const char* platformKey();

// The same system as people read it ("Linux", "Windows", "macOS"), for the device list.
QString platformLabel();

}  // namespace halvex
