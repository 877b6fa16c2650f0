#include "platform/linux/sane_scanner.h"

#include "core/on_demand_library.h"

#include <QBuffer>
#include <QImage>

#include <sane/sane.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>

namespace halvex::host {

namespace {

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
    static const auto s = bindOnDemand<Sane>(QStringLiteral("sane"), 1, [](OnDemandLibrary& library, Sane& f) {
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

const QString kUnavailable = u"SANE ist nicht verfuegbar."_qs;
const QString kNotOpened = u"Scanner konnte nicht geoeffnet werden."_qs;
const QString kNoMemory = u"Speicher fuer den Scan konnte nicht angelegt werden."_qs;
const QString kUnsupported = u"Uebertragung wird vom Scanner nicht unterstuetzt."_qs;
const QString kFailed = u"Scan fehlgeschlagen."_qs;
const QString kNoAnswer = u"Der Scanner antwortet nicht."_qs;

// SANE opened for one call and closed with it.
class SaneSession {
public:
    explicit SaneSession(const Sane* sane) : m_sane(sane) {
        SANE_Int version = 0;
        m_open = sane && sane->init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession() {
        if (m_open) m_sane->exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool open() const { return m_open; }

private:
    const Sane* m_sane;
    bool m_open = false;
};

// A status of sane_start or sane_read as the channel's message; empty for a cancelled scan.
QString messageFor(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_CANCELLED: return {};
    case SANE_STATUS_UNSUPPORTED: return kUnsupported;
    case SANE_STATUS_NO_MEM: return kNoMemory;
    default: return kFailed;
    }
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
// theirs. Null when the frames disagree on the page's size or the image cannot be allocated.
QImage assemble(const std::vector<Frame>& frames, QString& error) {
    const SANE_Parameters& first = frames.front().parameters;
    const int width = first.pixels_per_line;
    const qint64 lines = frames.front().data.size() / first.bytes_per_line;
    bool colour = false;
    for (const Frame& f : frames) {
        if (f.parameters.pixels_per_line != width || f.data.size() / f.parameters.bytes_per_line != lines) {
            error = kUnsupported;
            return {};
        }
        colour = colour || f.parameters.format != SANE_FRAME_GRAY;
    }
    if (lines <= 0) return {};
    QImage image(width, int(lines), colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull()) {
        error = kNoMemory;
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

// One frame's bytes up to its end; an empty error with no frame is a cancelled scan.
std::optional<Frame> readFrame(const Sane& sane, SANE_Handle handle, qint64 budget, QString& error,
                               const std::function<bool()>& progressed) {
    Frame frame;
    if (sane.getParameters(handle, &frame.parameters) != SANE_STATUS_GOOD || !supported(frame.parameters)) {
        error = kUnsupported;
        return std::nullopt;
    }
    const SANE_Parameters& p = frame.parameters;
    if (p.lines > 0) {
        if (qint64(p.bytes_per_line) * p.lines > budget) {
            error = kNoMemory;
            return std::nullopt;
        }
        frame.data.reserve(qsizetype(qint64(p.bytes_per_line) * p.lines));
    }
    constexpr int kChunk = 64 * 1024;
    constexpr int kMaxEmptyReads = 100000;
    SANE_Byte chunk[kChunk];
    int emptyReads = 0;
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane.read(handle, chunk, kChunk, &length);
        if (!progressed()) {
            error = kNoAnswer;
            return std::nullopt;
        }
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) {
            error = messageFor(status);
            return std::nullopt;
        }
        if (length <= 0) {
            if (++emptyReads > kMaxEmptyReads) {
                error = kFailed;
                return std::nullopt;
            }
            continue;
        }
        emptyReads = 0;
        if (frame.data.size() + length > budget) {
            error = kNoMemory;
            return std::nullopt;
        }
        frame.data.append(reinterpret_cast<const char*>(chunk), length);
    }
    return frame;
}

}  // namespace

// One call's session with SANE, shared by its thread and the caller waiting for it. `state` guards the
// flags and values and is never held during a SANE call; `device` guards the open handle while it is
// cancelled or closed.
struct SaneCall {
    explicit SaneCall(const Sane* s) : sane(s) {}
    const Sane* sane;
    std::mutex state;
    std::condition_variable changed;
    bool answered = false;
    bool closed = false;
    std::chrono::steady_clock::time_point progress = std::chrono::steady_clock::now();
    std::vector<ScannerDeviceEntry> devices;
    ScanOutcome outcome;
    std::atomic<bool> stop = false;
    std::mutex device;
    SANE_Handle handle = nullptr;

    // Marks progress; false once the caller asked the scan to end.
    bool progressed() {
        {
            std::lock_guard lock(state);
            progress = std::chrono::steady_clock::now();
        }
        changed.notify_all();
        return !stop;
    }
    void answer(ScanOutcome o, std::vector<ScannerDeviceEntry> d = {}) {
        {
            std::lock_guard lock(state);
            if (answered) return;
            outcome = std::move(o);
            devices = std::move(d);
            answered = true;
        }
        changed.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(state);
            closed = true;
        }
        changed.notify_all();
    }
    // From a thread of its own: a backend may block in its cancellation too.
    void cancelAtDevice() {
        std::lock_guard lock(device);
        if (handle) sane->cancel(handle);
    }
    // Ends and closes the device (after the answer: the backend may block here).
    void closeDevice() {
        std::lock_guard lock(device);
        if (!handle) return;
        sane->cancel(handle);
        sane->close(handle);
        handle = nullptr;
    }
};

namespace {

void listOn(SaneCall& call) {
    const Sane* sane = call.sane;
    SaneSession session(sane);
    std::vector<ScannerDeviceEntry> out;
    const SANE_Device** devices = nullptr;
    if (session.open() && sane->getDevices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices) {
        for (const SANE_Device** d = devices; *d; ++d) {
            const QString id = QString::fromUtf8((*d)->name ? (*d)->name : "");
            if (id.isEmpty()) continue;
            const QString name =
                (QString::fromUtf8((*d)->vendor ? (*d)->vendor : "") + u' ' + QString::fromUtf8((*d)->model ? (*d)->model : "")).trimmed();
            out.push_back({id, name.isEmpty() ? id : name});
        }
    }
    call.answer({}, std::move(out));
}

ScanOutcome readPage(SaneCall& call, SANE_Handle handle) {
    const Sane* sane = call.sane;
    const std::function<bool()> progressed = [&call] { return call.progressed(); };
    // The first page only: a feeder's further pages stay where they are (cancelled when the device closes).
    std::vector<Frame> frames;
    QString error;
    qint64 budget = SaneScanner::kMaxRawBytes;
    bool ended = false;
    while (!ended) {
        const SANE_Status started = sane->start(handle);
        if (!progressed()) return {{}, kNoAnswer};
        if (started != SANE_STATUS_GOOD) {
            error = messageFor(started);
            break;
        }
        std::optional<Frame> frame = readFrame(*sane, handle, budget, error, progressed);
        if (!frame) break;
        budget -= frame->data.size();
        ended = frame->parameters.last_frame;
        frames.push_back(std::move(*frame));
    }
    if (!ended) return {{}, error};  // an empty error: cancelled, no page

    const QImage page = assemble(frames, error);
    if (page.isNull()) return {{}, error};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG", 90)) return {{}, kNoMemory};
    return {bytes, {}};
}

void scanOn(SaneCall& call, const QByteArray& deviceId) {
    const Sane* sane = call.sane;
    SaneSession session(sane);
    if (!session.open()) return call.answer({{}, kUnavailable});
    SANE_Handle handle = nullptr;
    const SANE_Status opened = sane->open(deviceId.constData(), &handle);
    if (opened != SANE_STATUS_GOOD || !handle) return call.answer({{}, kNotOpened});
    {
        std::lock_guard lock(call.device);
        call.handle = handle;
    }
    if (!call.progressed()) {
        call.closeDevice();
        return call.answer({{}, kNoAnswer});
    }
    call.answer(readPage(call, handle));
    call.closeDevice();
}

}  // namespace

SaneScanner::SaneScanner() : SaneScanner(Timeouts{}) {}
SaneScanner::SaneScanner(Timeouts timeouts) : m_timeouts(timeouts) {}
SaneScanner::~SaneScanner() = default;

void SaneScanner::begin(const std::shared_ptr<SaneCall>& call) {
    // Two sessions of SANE at once are not allowed: the previous one closes first, unless it is stuck.
    static std::mutex order;
    static std::shared_ptr<SaneCall> previous;
    std::lock_guard sessions(order);
    if (previous) {
        std::unique_lock lock(previous->state);
        previous->changed.wait_for(lock, m_timeouts.grace, [&] { return previous->closed; });
    }
    previous = call;
    {
        std::lock_guard lock(m_mutex);
        m_running = call;
        if (m_closing) call->stop = true;
    }
}

template <typename Work>
static void startThread(const std::shared_ptr<SaneCall>& call, Work work) {
    try {
        std::thread([call, work = std::move(work)] {
            work(*call);
            call->close();
        }).detach();
    } catch (const std::system_error&) {
        call->answer({{}, kFailed});
        call->close();
    }
}

std::vector<ScannerDeviceEntry> SaneScanner::listDevices() {
    const Sane* sane = saneLibrary();
    if (!sane) return {};
    auto call = std::make_shared<SaneCall>(sane);
    begin(call);
    startThread(call, [](SaneCall& c) { listOn(c); });
    std::unique_lock lock(call->state);
    const bool answered = call->changed.wait_for(lock, m_timeouts.list, [&] { return call->answered || call->stop; }) && call->answered;
    return answered ? call->devices : std::vector<ScannerDeviceEntry>{};
}

ScanOutcome SaneScanner::scan(const QString& deviceId) {
    const Sane* sane = saneLibrary();
    if (!sane) return {{}, kUnavailable};
    auto call = std::make_shared<SaneCall>(sane);
    begin(call);
    startThread(call, [id = deviceId.toUtf8()](SaneCall& c) { scanOn(c, id); });
    std::unique_lock lock(call->state);
    // Waits while the scan makes progress.
    while (!call->answered && !call->stop) {
        const auto deadline = call->progress + m_timeouts.stall;
        if (std::chrono::steady_clock::now() >= deadline) break;
        call->changed.wait_until(lock, deadline);
    }
    if (call->answered) return call->outcome;
    // Stalled or the program closes: the scan ends at the device; its answer may still come.
    const bool closing = call->stop.exchange(true);
    try {
        std::thread([call] { call->cancelAtDevice(); }).detach();
    } catch (const std::system_error&) {
    }
    // A page or a message of the device still counts; a scan that merely ended did not answer.
    if (!closing && call->changed.wait_for(lock, m_timeouts.grace, [&] { return call->answered; }) &&
        (!call->outcome.bytes.isEmpty() || !call->outcome.error.isEmpty()))
        return call->outcome;
    return {{}, kNoAnswer};
}

void SaneScanner::cancel() {
    std::shared_ptr<SaneCall> call;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        call = m_running;
    }
    if (!call) return;
    {
        std::lock_guard lock(call->state);
        call->stop = true;
    }
    call->changed.notify_all();
}

}  // namespace halvex::host
