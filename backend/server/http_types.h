#pragma once

#include "core/safe_json.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvex::backend {

using Json = nlohmann::ordered_json;

// Request limits, as the hosted platform's gateway sets them: the request line with its address and
// the whole head (request line and headers) are capped, bodies are capped per service, and JSON read
// from a request nests at most kMaxJsonDepth levels.
inline constexpr std::size_t kMaxRequestLineBytes = 16 * 1024;
inline constexpr std::size_t kMaxRequestHeadBytes = 32 * 1024;
inline constexpr std::size_t kMaxJsonBodyBytes = 10 * 1024 * 1024;
inline constexpr std::size_t kMaxStorageBodyBytes = 50 * 1024 * 1024;
// A realtime frame.
inline constexpr std::size_t kMaxFrameBytes = 1024 * 1024;

// The body limit of a request path.
inline std::size_t bodyLimitFor(const std::string& path) {
    return path.rfind("/storage/v1/", 0) == 0 ? kMaxStorageBodyBytes : kMaxJsonBodyBytes;
}

// A request body read as JSON within the limits (discarded when it breaks them or is not JSON), in time
// linear in its size. Reading stops as invalid once `deadline` has passed; `late` tells that apart.
Json parseRequestJson(const std::string& text, JsonTextError* error = nullptr,
                      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt, bool* late = nullptr);

// The items of a query string ("a=1&b=c%20d"), percent-decoded, in order.
std::vector<std::pair<std::string, std::string>> parseQueryString(const std::string& query);

struct Request {
    std::string method;  // upper case
    std::string path;    // percent-decoded
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::map<std::string, std::string> headers;              // lower-case names
    std::string body;
    // When a worker began it: the time limits of the request count from here.
    std::optional<std::chrono::steady_clock::time_point> started;

    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    std::string queryValue(const std::string& name) const {
        for (const auto& [k, v] : query)
            if (k == name) return v;
        return {};
    }
};

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    static Response json(int status, const Json& body) {
        Response r;
        r.status = status;
        r.body = body.dump();
        return r;
    }
    static Response empty(int status) {
        Response r;
        r.status = status;
        r.contentType.clear();
        return r;
    }
};

}  // namespace halvex::backend
