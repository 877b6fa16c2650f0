/*
 * Writes a small text report when a fatal signal arrives, then lets the signal take its default
 * effect. Installation does beforehand what a signal handler must not do: it creates the folder,
 * builds the file path in a static buffer, loads the unwinder and sets up an alternate stack.
 */
#include "data/services/crash_report/native_crash_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace halvex {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;

// Prepared before a crash: the handler only uses async-signal-safe calls and these buffers.
char g_path[4096];
bool g_installed = false;
char g_altStack[64 * 1024];

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
    }
}

// One write may take only part of the text, so the loop goes on from where it stopped; an error or
// a zero result drops the rest.
void writeAll(int fd, const char* text, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Formats by hand because printf-style functions are not async-signal-safe. Digits fill the buffer
// from its end: 11 goes to indexes 15 and 14, then two bytes are written from 14.
void writeNumber(int fd, int value) {
    char buf[16];
    int i = sizeof buf;
    unsigned v = value < 0 ? unsigned(-value) : unsigned(value);
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    if (value < 0 && i > 0) buf[--i] = '-';
    writeAll(fd, buf + i, sizeof buf - size_t(i));
}

void onFatalSignal(int sig) {
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Without a file there is no report, but the signal is still raised below.
    if (fd >= 0) {
        writeText(fd, "signal ");
        writeNumber(fd, sig);
        writeText(fd, "\nname ");
        writeText(fd, signalName(sig));
        writeText(fd, "\nframes\n");
        void* frames[kMaxFrames];
        const int n = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, n, fd);
        ::close(fd);
    }
    // SA_RESETHAND restored the default action: the signal ends the process as it would have.
    ::raise(sig);
}

}  // namespace

// Must keep the same layout as onFatalSignal: signal number, name, then one frame per line.
QByteArray nativeCrashReportText(int sig, const char* const* frames, int frameCount) {
    QByteArray text = "signal " + QByteArray::number(sig) + "\nname " + signalName(sig) + "\nframes\n";
    for (int i = 0; i < frameCount; ++i) text += QByteArray(frames[i]) + '\n';
    return text;
}

bool installNativeCrashHandler(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kNativeCrashFilePrefix) +
                                                                    QString::number(QCoreApplication::applicationPid()) +
                                                                    u".txt"_qs));
    // The terminator needs a byte too, so 4095 bytes is the longest path accepted; a longer one
    // leaves g_path as it was.
    if (path.size() >= int(sizeof g_path)) return false;
    std::memcpy(g_path, path.constData(), size_t(path.size()) + 1);
    // The handler reads g_path only when it runs, so a later call needs nothing but the new path.
    if (g_installed) return true;
    // backtrace() loads its unwinder on first use; do that now rather than inside the handler.
    void* warm[1];
    backtrace(warm, 1);
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    sigaltstack(&ss, nullptr);  // a stack overflow still gets its report
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    g_installed = true;
    return true;
}

}  // namespace halvex
