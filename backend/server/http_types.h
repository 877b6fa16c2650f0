#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halvex::backend {

using Json = nlohmann::ordered_json;

struct Request {
    std::string method;  // upper case
    std::string path;    // percent-decoded
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::map<std::string, std::string> headers;              // lower-case names
    std::string body;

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
