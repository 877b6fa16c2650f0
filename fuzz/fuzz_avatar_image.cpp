// The picture preparations on bytes from outside: decoding is bounded, and every function answers.
#include "utils/avatar_image_utils.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace halvex;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image format plug-ins are found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)isDisplayDecodableImage(bytes);
    (void)toDisplayableImageBytes(bytes);
    const QByteArray small = compressAvatarImage(bytes, 64);
    if (const auto trimmed = trimAvatarBorder(bytes)) {
        if (trimmed->second != u"png" && trimmed->second != u"jpg") std::abort();
        if (trimmed->first.isEmpty()) std::abort();
    }
    (void)small;
    return 0;
}
