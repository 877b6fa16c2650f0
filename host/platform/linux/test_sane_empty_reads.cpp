// A SANE library for the scanner tests (libsane.so.1 of its own folder, found through LD_LIBRARY_PATH):
// its one device starts a scan and then answers every read with no bytes, until the scan is cancelled or,
// so that no test waits forever, 20 seconds have passed (then the frame ends without a line).
#include <sane/sane.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

const SANE_Device kDevice{"empty:0", "Stand-in", "empty reads", "flatbed scanner"};
const SANE_Device* kDevices[] = {&kDevice, nullptr};
int g_handle = 0;
volatile std::sig_atomic_t g_cancelled = 0;
std::chrono::steady_clock::time_point g_started;

}  // namespace

extern "C" {

SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback) {
    if (version) *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}
void sane_exit() {}
SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool) {
    *list = kDevices;
    return SANE_STATUS_GOOD;
}
SANE_Status sane_open(SANE_String_Const, SANE_Handle* handle) {
    *handle = &g_handle;
    return SANE_STATUS_GOOD;
}
void sane_close(SANE_Handle) {}
SANE_Status sane_get_parameters(SANE_Handle, SANE_Parameters* p) {
    *p = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 10, 8};
    return SANE_STATUS_GOOD;
}
SANE_Status sane_start(SANE_Handle) {
    if (g_cancelled) return SANE_STATUS_CANCELLED;
    g_started = std::chrono::steady_clock::now();
    return SANE_STATUS_GOOD;
}
SANE_Status sane_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int* length) {
    *length = 0;
    if (g_cancelled) return SANE_STATUS_CANCELLED;
    if (std::chrono::steady_clock::now() - g_started > std::chrono::seconds(20)) return SANE_STATUS_EOF;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SANE_STATUS_GOOD;
}
void sane_cancel(SANE_Handle) { g_cancelled = 1; }

}  // extern "C"
