#include "platform/linux/sane_scanner.h"

#include "core/on_demand_library.h"

#include <QBuffer>
#include <QImage>

#include <sane/sane.h>

#include <cstring>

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
std::optional<Frame> readFrame(const Sane& sane, SANE_Handle handle, qint64 budget, QString& error) {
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

std::vector<ScannerDeviceEntry> SaneScanner::listDevices() {
    const Sane* sane = saneLibrary();
    SaneSession session(sane);
    if (!session.open()) return {};
    const SANE_Device** devices = nullptr;
    if (sane->getDevices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) return {};
    std::vector<ScannerDeviceEntry> out;
    for (const SANE_Device** d = devices; *d; ++d) {
        const QString id = QString::fromUtf8((*d)->name ? (*d)->name : "");
        if (id.isEmpty()) continue;
        const QString name =
            (QString::fromUtf8((*d)->vendor ? (*d)->vendor : "") + u' ' + QString::fromUtf8((*d)->model ? (*d)->model : "")).trimmed();
        out.push_back({id, name.isEmpty() ? id : name});
    }
    return out;
}

ScanOutcome SaneScanner::scan(const QString& deviceId) {
    const Sane* sane = saneLibrary();
    SaneSession session(sane);
    if (!session.open()) return {{}, kUnavailable};
    SANE_Handle handle = nullptr;
    if (sane->open(deviceId.toUtf8().constData(), &handle) != SANE_STATUS_GOOD || !handle) return {{}, kNotOpened};

    // The first page only: a feeder's further pages stay where they are (cancelled below).
    std::vector<Frame> frames;
    QString error;
    qint64 budget = kMaxRawBytes;
    bool ended = false;
    while (!ended) {
        const SANE_Status started = sane->start(handle);
        if (started != SANE_STATUS_GOOD) {
            error = messageFor(started);
            break;
        }
        std::optional<Frame> frame = readFrame(*sane, handle, budget, error);
        if (!frame) break;
        budget -= frame->data.size();
        ended = frame->parameters.last_frame;
        frames.push_back(std::move(*frame));
    }
    sane->cancel(handle);
    sane->close(handle);
    if (!ended) return {{}, error};  // an empty error: cancelled, no page

    const QImage page = assemble(frames, error);
    if (page.isNull()) return {{}, error};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG", 90)) return {{}, kNoMemory};
    return {bytes, {}};
}

}  // namespace halvex::host
