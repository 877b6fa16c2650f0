// The gateway's reading of storage requests: object paths and multipart form bodies.
#include "storage_api.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace halvex::backend;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        if (!validObjectPath(input)) return 0;
        // An accepted path never climbs out of its bucket.
        if (input.front() == '/') std::abort();
        std::size_t start = 0;
        for (;;) {
            const auto slash = input.find('/', start);
            const std::string segment =
                input.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (segment.empty() || segment == "." || segment == "..") std::abort();
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return 0;
    }
    // The first line is the content type, the rest the body.
    const auto newline = input.find('\n');
    const std::string type = input.substr(0, newline);
    const std::string body = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    const std::string boundary = formDataBoundary(type);
    const auto parts = parseFormData(body, boundary);
    if (parts) {
        std::size_t total = 0;
        for (const FormPart& p : *parts) total += p.data.size();
        if (total > body.size()) std::abort();
    }
    return 0;
}
