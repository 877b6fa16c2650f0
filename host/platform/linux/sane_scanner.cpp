#include "platform/linux/sane_scanner.h"

#include "platform/linux/sane_helper_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

extern char** environ;

namespace halvex::host {

namespace {

namespace helper = sane_helper;
using Clock = std::chrono::steady_clock;

const QString kUnavailable = u"SANE ist nicht verfuegbar."_qs;
const QString kNotOpened = u"Scanner konnte nicht geoeffnet werden."_qs;
const QString kNoMemory = u"Speicher fuer den Scan konnte nicht angelegt werden."_qs;
const QString kUnsupported = u"Uebertragung wird vom Scanner nicht unterstuetzt."_qs;
const QString kFailed = u"Scan fehlgeschlagen."_qs;
const QString kNoAnswer = u"Der Scanner antwortet nicht."_qs;

// The page's JPEG is smaller than its raw frames, which the helper holds at most 512 MB of.
constexpr qint64 kMaxPageBytes = 512LL * 1024 * 1024;

QString messageFor(const QByteArray& code) {
    if (code == helper::kUnavailable) return kUnavailable;
    if (code == helper::kNotOpened) return kNotOpened;
    if (code == helper::kNoMemory) return kNoMemory;
    if (code == helper::kUnsupported) return kUnsupported;
    return kFailed;
}

// Through the system calls: the C library's header of these lacks C linkage.
int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }
void pidfdSignal(int pidfd, int sig) { ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0); }

QString& defaultHelperSlot() {
    static QString path;
    return path;
}

// One helper process: its standard output and a descriptor of the process itself (signals go to that, never
// to a number the system may have given to another process since).
class Helper {
public:
    Helper(pid_t pid, int pidfd, int out) : m_pid(pid), m_pidfd(pidfd), m_out(out) {}
    ~Helper() {
        if (m_out >= 0) ::close(m_out);
        if (m_pidfd >= 0) ::close(m_pidfd);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    int out() const { return m_out; }
    void closeOutput() {
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
    }
    void signal(int sig) const {
        if (m_pidfd >= 0) pidfdSignal(m_pidfd, sig);
        else ::kill(m_pid, sig);
    }
    // Whether the process ended within `timeout`; false at once when `wake` became readable.
    bool waitEnded(std::chrono::milliseconds timeout, int wake) const {
        if (m_pidfd < 0) return true;
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            pollfd fds[2] = {{m_pidfd, POLLIN, 0}, {wake, POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const int n = ::poll(fds, 2, int(std::max<qint64>(left, 0)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            return fds[0].revents != 0;
        }
    }

private:
    pid_t m_pid;
    int m_pidfd;
    int m_out;
};

// Helpers whose call is over but that may still be closing SANE: the next call waits for them, as a device
// may be opened by one process at a time.
std::mutex g_startMutex;
std::vector<std::shared_ptr<Helper>> g_ending;

// The call is over: the helper gets `grace` to end (it closes SANE after its answer), then it is killed.
void release(std::shared_ptr<Helper> process, std::chrono::milliseconds grace) {
    process->closeOutput();
    try {
        std::thread([process, grace] {
            if (!process->waitEnded(grace, -1)) process->signal(SIGKILL);
        }).detach();
    } catch (const std::system_error&) {
    }
    std::lock_guard lock(g_startMutex);
    g_ending.push_back(std::move(process));
}

void kill(std::shared_ptr<Helper> process) {
    process->signal(SIGKILL);
    release(std::move(process), std::chrono::milliseconds(0));
}

std::shared_ptr<Helper> spawn(const QString& executable, const std::vector<QByteArray>& arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return nullptr;
    const QByteArray path = QFile::encodeName(executable);
    std::vector<char*> argv{const_cast<char*>(path.constData())};
    for (const QByteArray& a : arguments) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return nullptr;
    }
    const int pidfd = pidfdOpen(pid);
    // The exit is collected by a thread that does nothing else.
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    }
    return std::make_shared<Helper>(pid, pidfd, pipe[0]);
}

// The records of one helper's output.
class Reader {
public:
    // Cancelled: the program closes; Stopped: the call was cancelled (`stop` readable).
    enum class Event { Record, Timeout, Cancelled, Stopped, Ended, Garbage };

    Reader(const Helper& process, int wake, int stop = -1) : m_fd(process.out()), m_wake(wake), m_stop(stop) {}

    // The next record, waiting until `deadline`.
    Event next(Clock::time_point deadline) {
        for (;;) {
            if (const std::optional<Event> parsed = parse()) return *parsed;
            pollfd fds[3] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}, {m_stop, POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Event::Timeout;
            const int n = ::poll(fds, 3, int(left));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Event::Garbage;
            if (fds[1].revents) return Event::Cancelled;
            if (fds[2].revents) return Event::Stopped;
            if (n == 0) return Event::Timeout;
            if (m_offset > 0 && m_offset * 2 > m_buffer.size()) {
                m_buffer.remove(0, m_offset);
                m_offset = 0;
            }
            constexpr qsizetype kChunk = 64 * 1024;
            const qsizetype size = m_buffer.size();
            m_buffer.resize(size + kChunk);
            const ssize_t got = ::read(m_fd, m_buffer.data() + size, kChunk);
            m_buffer.resize(size + std::max<ssize_t>(got, 0));
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) return Event::Ended;
        }
    }
    char type() const { return m_type; }
    const QByteArray& payload() const { return m_payload; }

private:
    std::optional<Event> parse() {
        const qsizetype available = m_buffer.size() - m_offset;
        if (available < helper::kHeaderSize) return std::nullopt;
        const auto* h = reinterpret_cast<const uchar*>(m_buffer.constData() + m_offset);
        const char type = char(h[0]);
        const qint64 length = (qint64(h[1]) << 24) | (qint64(h[2]) << 16) | (qint64(h[3]) << 8) | qint64(h[4]);
        qint64 limit = -1;
        switch (type) {
        case helper::kProgress:
        case helper::kListEnd:
        case helper::kNoPage: limit = 0; break;
        case helper::kFailure: limit = 64; break;
        case helper::kDevice: limit = 64 * 1024; break;
        case helper::kPage: limit = kMaxPageBytes; break;
        default: return Event::Garbage;
        }
        if (length > limit) return Event::Garbage;
        if (available < helper::kHeaderSize + length) return std::nullopt;
        m_type = type;
        m_payload = m_buffer.mid(m_offset + helper::kHeaderSize, length);
        m_offset += helper::kHeaderSize + length;
        return Event::Record;
    }

    int m_fd;
    int m_wake;
    int m_stop;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    char m_type = 0;
    QByteArray m_payload;
};

}  // namespace

QString SaneScanner::defaultHelper() {
    const QString& set = defaultHelperSlot();
    if (!set.isEmpty()) return set;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(helper::kExecutable));
}

void SaneScanner::setDefaultHelper(const QString& path) { defaultHelperSlot() = path; }

SaneScanner::SaneScanner() : SaneScanner(Timeouts{}) {}
SaneScanner::SaneScanner(Timeouts timeouts) : SaneScanner(timeouts, defaultHelper()) {}
SaneScanner::SaneScanner(Timeouts timeouts, QString helper) : m_timeouts(timeouts), m_helper(std::move(helper)) {
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
}

SaneScanner::~SaneScanner() {
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
}

namespace {

// Starts the helper once the helpers of earlier calls ended (or their grace ran out and they were killed).
std::shared_ptr<Helper> start(const QString& executable, const std::vector<QByteArray>& arguments,
                              std::chrono::milliseconds grace, int wake) {
    std::lock_guard lock(g_startMutex);
    for (const std::shared_ptr<Helper>& previous : g_ending) {
        if (previous->waitEnded(grace, wake)) continue;
        previous->signal(SIGKILL);
        previous->waitEnded(grace, wake);
    }
    g_ending.clear();
    return spawn(executable, arguments);
}

}  // namespace

std::vector<ScannerDeviceEntry> SaneScanner::listDevices() {
    if (m_closing) return {};
    std::shared_ptr<Helper> process = start(m_helper, {"list"}, m_timeouts.grace, m_wake[0]);
    if (!process) return {};
    Reader reader(*process, m_wake[0]);
    const auto deadline = Clock::now() + m_timeouts.list;
    std::vector<ScannerDeviceEntry> devices;
    for (;;) {
        const Reader::Event event = reader.next(deadline);
        if (event == Reader::Event::Ended) {
            release(std::move(process), m_timeouts.grace);
            return {};
        }
        if (event != Reader::Event::Record) break;
        const char type = reader.type();
        if (type == helper::kProgress) continue;
        if (type == helper::kListEnd) {
            release(std::move(process), m_timeouts.grace);
            return devices;
        }
        if (type != helper::kDevice) break;
        const QByteArray& entry = reader.payload();
        const qsizetype zero = entry.indexOf('\0');
        if (zero <= 0) break;
        devices.push_back({QString::fromUtf8(entry.left(zero)), QString::fromUtf8(entry.mid(zero + 1))});
    }
    // Timed out, cancelled or an answer no helper gives.
    kill(std::move(process));
    return {};
}

namespace {

// A pipe that becomes readable when the scan is cancelled, for as long as the scan runs.
class StopPipe {
public:
    explicit StopPipe(ScanCancel& cancel) : m_cancel(cancel) {
        if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) m_fds[0] = m_fds[1] = -1;
        m_cancel.onCancel([fd = m_fds[1]] {
            if (fd < 0) return;
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
        });
    }
    ~StopPipe() {
        m_cancel.onCancel({});
        for (int fd : m_fds)
            if (fd >= 0) ::close(fd);
    }
    StopPipe(const StopPipe&) = delete;
    StopPipe& operator=(const StopPipe&) = delete;
    int readable() const { return m_fds[0]; }

private:
    ScanCancel& m_cancel;
    int m_fds[2] = {-1, -1};
};

}  // namespace

ScanOutcome SaneScanner::scan(const QString& deviceId, ScanCancel& cancel) {
    if (m_closing) return {{}, kNoAnswer};
    if (cancel.cancelled()) return {};
    const StopPipe stop(cancel);
    std::shared_ptr<Helper> process = start(m_helper, {"scan", deviceId.toUtf8()}, m_timeouts.grace, m_wake[0]);
    if (!process) return {{}, m_closing ? kNoAnswer : kUnavailable};
    Reader reader(*process, m_wake[0], stop.readable());
    const auto limit = Clock::now() + m_timeouts.scan;
    auto deadline = std::min(Clock::now() + m_timeouts.stall, limit);
    bool stalled = false;
    for (;;) {
        switch (reader.next(deadline)) {
        case Reader::Event::Record: break;
        case Reader::Event::Timeout:
            if (!stalled) {
                // No progress for the stall time, or the scan's time is up: the scan ends at the device; its
                // answer may still come.
                stalled = true;
                process->signal(SIGTERM);
                deadline = Clock::now() + m_timeouts.grace;
                continue;
            }
            kill(std::move(process));
            return {{}, kNoAnswer};
        case Reader::Event::Cancelled:
            kill(std::move(process));
            return {{}, kNoAnswer};
        case Reader::Event::Stopped:
            // Cancelled by the user: the helper ends the scan at the device and closes SANE, or is killed
            // when the grace time is over; the next call waits for that.
            process->signal(SIGTERM);
            release(std::move(process), m_timeouts.grace);
            return {};
        case Reader::Event::Ended:
            release(std::move(process), m_timeouts.grace);
            return {{}, stalled ? kNoAnswer : kFailed};
        case Reader::Event::Garbage:
            kill(std::move(process));
            return {{}, kFailed};
        }
        switch (reader.type()) {
        case helper::kProgress:
            if (!stalled) deadline = std::min(Clock::now() + m_timeouts.stall, limit);
            continue;
        case helper::kPage:
            release(std::move(process), m_timeouts.grace);
            return {reader.payload(), {}};
        case helper::kFailure:
            release(std::move(process), m_timeouts.grace);
            return {{}, messageFor(reader.payload())};
        case helper::kNoPage:
            // A page or a message of the device still counts after a stall; a scan that merely ended did
            // not answer.
            release(std::move(process), m_timeouts.grace);
            return {{}, stalled ? kNoAnswer : QString()};
        default:
            kill(std::move(process));
            return {{}, kFailed};
        }
    }
}

void SaneScanner::cancel() {
    m_closing = true;
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
}

}  // namespace halvex::host
