// The SANE helper: one job of SANE in a process of its own ("list", or "scan DEVICE"), answered on its
// standard output (sane_helper_protocol.h). A backend that blocks or breaks its process takes only this
// process with it; the program kills it when it stops answering.
#include "platform/linux/sane_helper_protocol.h"

#include "core/on_demand_library.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <sane/sane.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

namespace helper = halvex::host::sane_helper;

namespace {

// The raw frames of one page that a scan holds at most (a colour A4 page at 600 dpi is about 100 MB).
constexpr qint64 kMaxRawBytes = 512LL * 1024 * 1024;

struct Sane {
    decltype(&sane_init) init;
    decltype(&sane_exit) exit;
    decltype(&sane_get_devices) getDevices;
    decltype(&sane_open) open;
    decltype(&sane_close) close;
    decltype(&sane_get_parameters) getParameters;
    decltype(&sane_start) start;
    decltype(&sane_read) read;
    decltype(&sane_cancel) cancel;
};

const Sane* saneLibrary() {
    static const auto s = halvex::bindOnDemand<Sane>(QStringLiteral("sane"), 1, [](halvex::OnDemandLibrary& library, Sane& f) {
        library.bind(f.init, "sane_init");
        library.bind(f.exit, "sane_exit");
        library.bind(f.getDevices, "sane_get_devices");
        library.bind(f.open, "sane_open");
        library.bind(f.close, "sane_close");
        library.bind(f.getParameters, "sane_get_parameters");
        library.bind(f.start, "sane_start");
        library.bind(f.read, "sane_read");
        library.bind(f.cancel, "sane_cancel");
    });
    return s.get();
}

// Records go out with write(2) from the stack: a backend whose thread ended inside the allocator must not
// keep the answer from going out.
bool writeAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool g_answered = false;

void record(helper::Record type, const char* payload = nullptr, size_t size = 0) {
    if (g_answered) return;
    if (type == helper::kListEnd || type == helper::kPage || type == helper::kNoPage || type == helper::kFailure)
        g_answered = true;
    const char header[helper::kHeaderSize] = {char(type), char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    writeAll(header, sizeof header) && (size == 0 || writeAll(payload, size));
}

void fail(const char* code) { record(helper::kFailure, code, std::strlen(code)); }
void progressed() { record(helper::kProgress); }

// SIGTERM (a stalled scan) cancels the scan at the device, which SANE allows from a signal handler; the
// backend then ends its read and the scan answers as cancelled.
const Sane* g_sane = nullptr;
std::atomic<SANE_Handle> g_handle = nullptr;
volatile std::sig_atomic_t g_terminated = 0;

void onTerminate(int) {
    g_terminated = 1;
    if (SANE_Handle h = g_handle.load()) g_sane->cancel(h);
}

// A status of sane_start or sane_read as a failure code; none for a cancelled scan.
const char* codeFor(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_CANCELLED: return nullptr;
    case SANE_STATUS_UNSUPPORTED: return helper::kUnsupported;
    case SANE_STATUS_NO_MEM: return helper::kNoMemory;
    default: return helper::kFailed;
    }
}

// Answers a failed start or read at once, before anything is freed.
void failWith(SANE_Status status) {
    if (const char* code = codeFor(status)) fail(code);
    else record(helper::kNoPage);
}

struct Frame {
    SANE_Parameters parameters{};
    QByteArray data;
};

int channelsOf(SANE_Frame format) { return format == SANE_FRAME_RGB ? 3 : 1; }

bool supported(const SANE_Parameters& p) {
    const bool format = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB || p.format == SANE_FRAME_RED ||
                        p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
    const bool depth = p.depth == 1 || p.depth == 8 || p.depth == 16;
    const qint64 minLine = (qint64(p.pixels_per_line) * channelsOf(p.format) * p.depth + 7) / 8;
    return format && depth && p.pixels_per_line > 0 && p.bytes_per_line >= minLine;
}

// One sample of a frame as 8 bits. Lineart grey is 1 for black; 16-bit samples are in the host's order.
int sample8(const Frame& f, int row, int x, int channel) {
    const SANE_Parameters& p = f.parameters;
    const auto* line = reinterpret_cast<const uchar*>(f.data.constData()) + qint64(row) * p.bytes_per_line;
    const qint64 index = qint64(x) * channelsOf(p.format) + channel;
    switch (p.depth) {
    case 1: {
        const bool set = (line[index / 8] >> (7 - index % 8)) & 1;
        if (p.format == SANE_FRAME_GRAY) return set ? 0 : 255;
        return set ? 255 : 0;
    }
    case 16: {
        quint16 v;
        std::memcpy(&v, line + index * 2, 2);
        return v >> 8;
    }
    default: return line[index];
    }
}

// The page from its frames: grey when every frame is grey, else colour; frames of one colour fill only
// theirs. Null (with the failure answered) when the frames disagree on the page's size or the image
// cannot be allocated; null without an answer when the page has no lines.
QImage assemble(const std::vector<Frame>& frames) {
    const SANE_Parameters& first = frames.front().parameters;
    const int width = first.pixels_per_line;
    const qint64 lines = frames.front().data.size() / first.bytes_per_line;
    bool colour = false;
    for (const Frame& f : frames) {
        if (f.parameters.pixels_per_line != width || f.data.size() / f.parameters.bytes_per_line != lines) {
            fail(helper::kUnsupported);
            return {};
        }
        colour = colour || f.parameters.format != SANE_FRAME_GRAY;
    }
    if (lines <= 0) return {};
    QImage image(width, int(lines), colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull()) {
        fail(helper::kNoMemory);
        return {};
    }
    image.fill(0);
    for (const Frame& f : frames) {
        const SANE_Frame format = f.parameters.format;
        for (int y = 0; y < lines; ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                if (!colour) {
                    out[x] = uchar(sample8(f, y, x, 0));
                } else if (format == SANE_FRAME_RGB) {
                    for (int c = 0; c < 3; ++c) out[x * 3 + c] = uchar(sample8(f, y, x, c));
                } else if (format == SANE_FRAME_GRAY) {
                    out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = uchar(sample8(f, y, x, 0));
                } else {
                    const int c = format == SANE_FRAME_RED ? 0 : format == SANE_FRAME_GREEN ? 1 : 2;
                    out[x * 3 + c] = uchar(sample8(f, y, x, 0));
                }
            }
        }
    }
    return image;
}

// One frame's bytes up to its end; none when the scan ended otherwise (answered).
std::optional<Frame> readFrame(const Sane& sane, SANE_Handle handle, qint64 budget) {
    Frame frame;
    if (sane.getParameters(handle, &frame.parameters) != SANE_STATUS_GOOD || !supported(frame.parameters)) {
        fail(helper::kUnsupported);
        return std::nullopt;
    }
    const SANE_Parameters& p = frame.parameters;
    if (p.lines > 0) {
        if (qint64(p.bytes_per_line) * p.lines > budget) {
            fail(helper::kNoMemory);
            return std::nullopt;
        }
        frame.data.reserve(qsizetype(qint64(p.bytes_per_line) * p.lines));
    }
    constexpr int kChunk = 64 * 1024;
    constexpr int kMaxEmptyReads = 100000;
    static SANE_Byte chunk[kChunk];
    int emptyReads = 0;
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane.read(handle, chunk, kChunk, &length);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) {
            failWith(status);
            return std::nullopt;
        }
        // Only bytes are progress: a backend that answers empty reads forever stalls.
        if (length <= 0) {
            if (++emptyReads > kMaxEmptyReads) {
                fail(helper::kFailed);
                return std::nullopt;
            }
            continue;
        }
        emptyReads = 0;
        progressed();
        if (frame.data.size() + length > budget) {
            fail(helper::kNoMemory);
            return std::nullopt;
        }
        frame.data.append(reinterpret_cast<const char*>(chunk), length);
    }
    progressed();
    return frame;
}

// The first page only: a feeder's further pages stay where they are (cancelled when the device closes).
void readPage(const Sane& sane, SANE_Handle handle) {
    std::vector<Frame> frames;
    qint64 budget = kMaxRawBytes;
    for (bool ended = false; !ended;) {
        const SANE_Status started = sane.start(handle);
        if (started != SANE_STATUS_GOOD) return failWith(started);
        progressed();
        std::optional<Frame> frame = readFrame(sane, handle, budget);
        if (!frame) return;
        budget -= frame->data.size();
        ended = frame->parameters.last_frame;
        frames.push_back(std::move(*frame));
    }
    const QImage page = assemble(frames);
    if (page.isNull()) return record(helper::kNoPage);  // a page without lines; a failure is answered already
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG", 90)) return fail(helper::kNoMemory);
    record(helper::kPage, bytes.constData(), size_t(bytes.size()));
}

int list(const Sane* sane) {
    SANE_Int version = 0;
    const SANE_Device** devices = nullptr;
    const bool opened = sane && sane->init(&version, nullptr) == SANE_STATUS_GOOD;
    // Local devices only: SANE's network backend would wait on hosts that are gone.
    if (opened) {
        if (sane->getDevices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices) {
            for (const SANE_Device** d = devices; *d; ++d) {
                if (!(*d)->name || !*(*d)->name) continue;
                const QByteArray name =
                    (QByteArray((*d)->vendor ? (*d)->vendor : "") + ' ' + QByteArray((*d)->model ? (*d)->model : "")).trimmed();
                const QByteArray entry = QByteArray((*d)->name) + '\0' + (name.isEmpty() ? QByteArray((*d)->name) : name);
                record(helper::kDevice, entry.constData(), size_t(entry.size()));
            }
        }
    }
    // Answered before SANE closes: a backend may block in its exit.
    record(helper::kListEnd);
    if (opened) sane->exit();
    return 0;
}

int scan(const Sane* sane, const char* deviceId) {
    SANE_Int version = 0;
    if (!sane || sane->init(&version, nullptr) != SANE_STATUS_GOOD) {
        fail(helper::kUnavailable);
        return 0;
    }
    SANE_Handle handle = nullptr;
    if (sane->open(deviceId, &handle) != SANE_STATUS_GOOD || !handle) {
        fail(helper::kNotOpened);
    } else {
        progressed();
        g_handle = handle;
        if (g_terminated) sane->cancel(handle);
        readPage(*sane, handle);
        // Answered: the device is ended and closed after the answer (the backend may block here).
        g_handle = nullptr;
        sane->cancel(handle);
        sane->close(handle);
    }
    sane->exit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Goes with the program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const Sane* sane = saneLibrary();
    g_sane = sane;
    if (sane) {
        struct sigaction action {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
    }
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) return list(sane);
    if (argc == 3 && std::strcmp(argv[1], "scan") == 0) return scan(sane, argv[2]);
    return 2;
}
