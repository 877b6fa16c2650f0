#pragma once

#include "http_types.h"
#include "pg.h"
#include "rest_api.h"
#include "settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::backend {

// Whether an object path is acceptable: relative, segments without "..", ".", empty parts,
// backslashes or control characters.
bool validObjectPath(const std::string& path);

// One part of a multipart/form-data body.
struct FormPart {
    std::string name;
    std::optional<std::string> filename;
    std::string contentType;  // empty when the part names none
    std::string data;
};
// The boundary of a "multipart/form-data; boundary=..." content type; empty for another type.
std::string formDataBoundary(const std::string& contentType);
// The parts of a multipart/form-data body; none when it is malformed.
std::optional<std::vector<FormPart>> parseFormData(std::string_view body, std::string_view boundary);

// /storage/v1: the four buckets in folders under the storage folder, metadata in
// stand_in.storage_object. "branding" is public for reading; the others are reached with the caller's
// token or a signed URL. The practice segment of a path must be the caller's practice.
class StorageApi {
public:
    StorageApi(Pg& pg, const Settings& settings);

    // path: the part after /storage/v1/; caller null for a request without a valid session.
    Response handle(const Request& request, const std::optional<Caller>& caller, const std::string& path);

    // A signed token for bucket/path valid until `expiresAt` (seconds since the epoch).
    std::string signToken(const std::string& bucket, const std::string& path, long long expiresAt) const;
    bool verifyToken(const std::string& token, const std::string& bucket, const std::string& path, long long now) const;

private:
    Response route(const Request& request, const std::optional<Caller>& caller, const std::string& path);
    struct Access {
        std::optional<long long> officeId;
        std::string userId;
        bool service = false;
        // The caller holds the practice-settings right (the practice's own pictures).
        bool officeSettings = false;
    };
    Access accessOf(const Request& request, const Caller& caller);
    // Whether the caller may act on the object; write: uploads.
    static bool mayAccess(const Access& a, const std::string& bucket, const std::string& path, bool write);
    std::string fileOf(const std::string& bucket, const std::string& path) const;

    Response upload(const Request& request, const Access& a, const std::string& bucket, const std::string& path);
    Response download(const std::string& bucket, const std::string& path);
    Response sign(const Request& request, const std::string& bucket, const std::string& path);
    Response remove(const Request& request, const Access& a, const std::string& bucket);
    // POST object/list/<bucket>: the folders and objects one level below a prefix that the caller may read.
    Response list(const Request& request, const Access& a, const std::string& bucket);

    Pg& m_pg;
    const Settings& m_settings;
    std::string m_root;
    std::string m_signKey;
};

}  // namespace halvex::backend
