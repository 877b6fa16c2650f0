// The application's lenient ISO-8601 reader. A text it reads, written back, reads as the same instant.
#include "core/timestamp.h"

#include <cstdint>
#include <cstdlib>

using namespace halvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto t = Timestamp::parseIso(text);
    if (!t) return 0;
    const QString written = t->toIsoUtc();
    const auto again = Timestamp::parseIso(written);
    if (!again || again->micros() != t->micros()) std::abort();
    return 0;
}
