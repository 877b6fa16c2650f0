/*
 * Serves stored objects over HTTP: the bytes are files under one folder per bucket, and rows of
 * stand_in.storage_object hold content type, cache value, size and etag. A request enters at
 * handle; route takes the path apart, accessOf and mayAccess decide, and one of upload, download,
 * list, sign or remove does the work. Download and sign do no access check of their own and rely
 * on route having made it, while list and remove put each path through mayAccess. Downloads take
 * the bytes from disk and listings come from the rows, so uploads and deletions change both, the
 * file first.
 */
#include "storage_api.h"

#include "crypto.h"
#include "jwt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <cstring>
#include <chrono>

#include <unistd.h>

namespace halvex::backend {

namespace {

// The only bucket names route accepts; others get 404. A new bucket needs its own branch in
// allowedExtension too, or each upload to it ends in 415.
const std::array<std::string, 4> kBuckets{"images", "documents", "signatures", "branding"};

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The status appears twice, as the HTTP status and as text in the body: 404 gives "statusCode":
// "404".
Response storageError(int status, const std::string& error, const std::string& message) {
    return Response::json(status, Json{{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

Response notFound() { return storageError(404, "not_found", "Object not found"); }

// Keeps empty pieces, which validObjectPath relies on to find doubled or trailing slashes: "a//b"
// gives "a", "", "b" and "a/" gives "a", "". The result has at least one element even for an empty
// path, so parts[0] may be read without a size check.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

std::string lower(std::string s) {
    // std::tolower is undefined for negative values, and bytes of UTF-8 text are negative where
    // char is signed, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Looks at the last segment only, so a dot in a folder name does not count: "7/v1.2/scan" has no
// extension, "7/scan.tar.PDF" has "pdf". The result is lower case, as the lists in
// allowedExtension are.
std::string extensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
}

// File kinds each bucket holds; HTML and SVG are never stored.
bool allowedExtension(const std::string& bucket, const std::string& ext) {
    static const std::vector<std::string> images{"jpg", "jpeg", "png", "pdf", "mp4", "mov", "webm", "avi", "m4v", "mkv", "3gp"};
    static const std::vector<std::string> branding{"jpg", "jpeg", "png", "webp", "gif", "heic", "heif"};
    const auto in = [&](const std::vector<std::string>& list) { return std::find(list.begin(), list.end(), ext) != list.end(); };
    if (bucket == "images") return in(images);
    if (bucket == "documents") return ext == "pdf";
    if (bucket == "signatures") return ext == "png";
    if (bucket == "branding") return in(branding);
    return false;
}

// At most 18 digits, so a string that passes fits a long long. Signs and spaces fail, as does the
// empty string.
bool isDigits(const std::string& s) {
    return !s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Runs f in a transaction as the service role (the stand-in's own tables).
template <typename F>
PgResult asService(Pg& pg, F&& f) {
    // SET LOCAL lasts until the transaction ends, so the role cannot stay on the connection for
    // the next request. It has to run before f, whose statements depend on it.
    return pg.transaction([&] {
        pg.exec("SET LOCAL ROLE service_role");
        return f();
    });
}

// Feedback screenshots ("feedback/<name>" or "<office>/feedback/<name>" in "images") are insert-only: an
// object stored there is never replaced.
bool isFeedbackPath(const std::string& bucket, const std::vector<std::string>& parts) {
    if (bucket != "images") return false;
    return (parts.size() == 2 && parts[0] == "feedback") || (parts.size() == 3 && parts[1] == "feedback");
}

// The Cache-Control value of an object: a bare number of seconds (the form field, and the header as
// this system's client sends it) is a max-age; a full directive ("max-age=604800", as the platform's
// JavaScript client sends the header) is taken as it is.
std::string cacheControlValue(std::string v) {
    // " 3600 " becomes "max-age=3600", while "max-age=60" comes back unchanged. A second pass
    // therefore alters nothing, which lets download and list apply it again to stored values.
    // Blank input gives an empty string, which upload stores as NULL.
    const auto b = v.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    v = v.substr(b, v.find_last_not_of(" \t") - b + 1);
    if (isDigits(v)) return "max-age=" + v;
    return v;
}

// exists is kept apart from failed because upload answers it with 409 or 403, not 500.
enum class Stored { ok, exists, failed };

// Writes an object's file through a temporary file beside it. Replacing publishes it by a rename; a new
// object by a hard link, which fails when the name exists, so two inserts of one path never both land.
Stored storeFile(const QString& file, const std::string& bytes, bool replace) {
    // The temporary file lies in the target's own folder because rename and link work only within
    // one file system. That folder must exist already; upload creates it.
    QTemporaryFile tmp(QFileInfo(file).absolutePath() + u"/.upload-XXXXXX"_qs);
    // The flush hands Qt's buffered bytes to the system before the file gets its final name;
    // without it a reader could open a short object. On each failure tmp deletes itself, so
    // nothing is left behind.
    if (!tmp.open() || tmp.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !tmp.flush())
        return Stored::failed;
    const QByteArray from = QFile::encodeName(tmp.fileName());
    const QByteArray to = QFile::encodeName(file);
    if (replace) {
        if (::rename(from.constData(), to.constData()) != 0) return Stored::failed;
        // The rename has used up the temporary name, so tmp must no longer try to delete it.
        tmp.setAutoRemove(false);
        return Stored::ok;
    }
    // After the link both names point to the same data, so removing the temporary one leaves the
    // object in place. EEXIST is the one error that means the path is taken.
    if (::link(from.constData(), to.constData()) != 0) return errno == EEXIST ? Stored::exists : Stored::failed;
    return Stored::ok;  // the temporary name goes with tmp
}

}  // namespace

namespace {

std::string trimmedView(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// The parameters of a header value ("form-data; name=\"a\"; filename=\"b\""): lower-case names,
// values unquoted (backslash escapes inside quotes).
std::vector<std::pair<std::string, std::string>> headerParameters(std::string_view value) {
    std::vector<std::pair<std::string, std::string>> out;
    // Everything before the first semicolon is the main value and is skipped; the callers read it
    // themselves. A value without a semicolon gives an empty list.
    std::size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        const auto eq = value.find('=', i);
        if (eq == std::string_view::npos) break;
        const std::string name = lower(trimmedView(value.substr(i, eq - i)));
        std::size_t j = eq + 1;
        while (j < value.size() && value[j] == ' ') ++j;
        std::string v;
        if (j < value.size() && value[j] == '"') {
            // Inside quotes a semicolon is part of the value: name="a;b" yields a;b, and the
            // search for the next parameter starts only at the closing quote. A backslash is
            // dropped and the character after it kept, so \" does not end the value.
            for (++j; j < value.size() && value[j] != '"'; ++j) {
                if (value[j] == '\\' && j + 1 < value.size()) ++j;
                v += value[j];
            }
            i = value.find(';', j);
        } else {
            const auto end = value.find(';', j);
            v = trimmedView(value.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
            i = end;
        }
        out.emplace_back(name, v);
    }
    return out;
}

}  // namespace

// An empty result means "not a form", and upload then takes the body as the object itself. The
// type is compared without regard to case, but the boundary keeps its case because it must match
// the body byte for byte: "Multipart/Form-Data; boundary=AbC" gives "AbC". A missing boundary or
// one over 200 characters also gives an empty result.
std::string formDataBoundary(const std::string& contentType) {
    const std::string type = lower(trimmedView(std::string_view(contentType).substr(0, contentType.find(';'))));
    if (type != "multipart/form-data") return {};
    for (const auto& [name, value] : headerParameters(contentType))
        if (name == "boundary" && !value.empty() && value.size() <= 200) return value;
    return {};
}

// Walks from delimiter to delimiter. With boundary "b", the body
// "--b\r\n<head>\r\n\r\nhi\r\n--b--" gives one part with the data "hi": pos lands behind the first
// "--b", the head ends at the blank line, and the data ends at the next "\r\n--b". The line break
// before a delimiter belongs to the delimiter, not to the data. There is no partial result: one
// malformed part makes the whole body nullopt.
std::optional<std::vector<FormPart>> parseFormData(std::string_view body, std::string_view boundary) {
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + std::string(boundary);
    const std::string next = "\r\n" + delimiter;
    std::vector<FormPart> parts;
    std::size_t pos = body.find(delimiter);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += delimiter.size();
    for (;;) {
        // pos stands right behind a delimiter here. Two dashes close the form, and what follows
        // them is ignored; a line break opens another part. The limit of 64 parts is checked only
        // when another part opens, so a form with exactly 64 is still accepted.
        if (body.substr(pos, 2) == "--") return parts;
        if (body.substr(pos, 2) != "\r\n" || parts.size() >= 64) return std::nullopt;
        pos += 2;
        const auto headEnd = body.find("\r\n\r\n", pos);
        // The search starts behind the blank line, so a delimiter inside the head does not count.
        // If either end is missing, dataEnd is npos and the body is refused as cut off.
        const auto dataEnd = headEnd == std::string_view::npos ? headEnd : body.find(next, headEnd + 4);
        if (dataEnd == std::string_view::npos) return std::nullopt;
        FormPart part;
        // head and line are views into body and copy nothing; only the values put into part are
        // copies, so the parts outlive the request's body.
        std::string_view head = body.substr(pos, headEnd - pos);
        bool disposition = false;
        while (!head.empty()) {
            const auto lineEnd = head.find("\r\n");
            const std::string_view line = head.substr(0, lineEnd);
            head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            const std::string name = lower(trimmedView(line.substr(0, colon)));
            const std::string_view value = line.substr(colon + 1);
            if (name == "content-disposition") {
                if (lower(trimmedView(value.substr(0, value.find(';')))) != "form-data") return std::nullopt;
                disposition = true;
                for (const auto& [key, v] : headerParameters(value)) {
                    if (key == "name") part.name = v;
                    else if (key == "filename") part.filename = v;
                }
            } else if (name == "content-type") {
                part.contentType = trimmedView(value);
            }
        }
        // A part must say it is form-data, but it need not have a name; upload copes with an empty
        // one.
        if (!disposition) return std::nullopt;
        part.data = std::string(body.substr(headEnd + 4, dataEnd - headEnd - 4));
        parts.push_back(std::move(part));
        // Moves behind the delimiter that ended this part, which is where the next round expects
        // pos.
        pos = dataEnd + next.size();
    }
}

// Decides on the text alone, before the path is used for access checks or files. Refused are
// control characters, backslashes, a leading slash, and empty, "." and ".." segments; "7/a.png"
// passes, while "7//a.png", "7/" and "7/../8/a.png" do not. The loop variable is unsigned so that
// UTF-8 bytes from 0x80 up are not taken for control characters.
bool validObjectPath(const std::string& path) {
    if (path.empty() || path.size() > 1024 || path.front() == '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    for (const std::string& s : segments(path))
        if (s.empty() || s == "." || s == "..") return false;
    return true;
}

// The signing key is derived from the JWT secret and a fixed label, so links are signed with a
// different key than access tokens, and a changed secret ends all links given out before.
StorageApi::StorageApi(Pg& pg, const Settings& settings)
    : m_pg(pg), m_settings(settings), m_signKey(hmacSha256(settings.jwtSecret, "storage-signed-url")) {
    QDir root(QString::fromStdString(settings.storageDir));
    root.mkpath(u"."_qs);
    for (const auto& b : kBuckets) root.mkpath(QString::fromStdString(b));
    // canonicalFilePath is empty for a folder that does not exist, so the folders are created
    // first. Links in the configured path are resolved here once, because upload compares the
    // resolved folder of each object with m_root.
    m_root = QFileInfo(root.absolutePath()).canonicalFilePath().toStdString();
}

// The token is tied to one object through "url", for example "images/7/a.png". Bucket and path go
// in unencoded, exactly as verifyToken puts them together again.
std::string StorageApi::signToken(const std::string& bucket, const std::string& path, long long expiresAt) const {
    return signJwt(Json{{"url", bucket + "/" + path}, {"exp", expiresAt}}, m_signKey);
}

bool StorageApi::verifyToken(const std::string& token, const std::string& bucket, const std::string& path, long long now) const {
    const JwtResult v = verifyJwt(token, m_signKey, now);
    // A valid signature is not enough: the token must name this very object, so a link to
    // "images/7/a.png" does not open "images/7/b.png". A token without "exp" is refused, as it
    // would have no end.
    return v.error == JwtError::None && v.claims.value("url", "") == bucket + "/" + path && v.claims.contains("exp");
}

// Gathers what mayAccess needs, so that the database is asked once per request and not once per
// path. The service role needs no query. Roles other than "authenticated" get an Access without a
// user, which mayAccess refuses.
StorageApi::Access StorageApi::accessOf(const Request& request, const Caller& caller) {
    Access a;
    if (caller.role == "service_role") {
        a.service = true;
        return a;
    }
    if (caller.role != "authenticated") return a;
    a.userId = caller.claims.value("sub", "");
    m_pg.transaction([&] {
        // The settings combine the caller's claims with the service role. They must be applied
        // before the SELECT and in the same transaction, as the query is about this caller.
        RestApi::applyRequestSettings(m_pg, request, Caller{"service_role", caller.claims});
        const PgResult r = m_pg.exec("SELECT app.current_office_id(), app.has_right('office_settings')");
        // A NULL office leaves officeId empty, and mayAccess then allows nothing but adding a
        // feedback screenshot.
        if (r.rows() == 1 && !r.isNull(0, 0)) a.officeId = std::stoll(r.text());
        a.officeSettings = r.rows() == 1 && r.text(0, 1) == "t";
    });
    return a;
}

// An object belongs to the practice whose number leads its path. For office 7, "7/a.png" passes,
// and in "images" so does "patients/7/a.png", where at is 1. "8/a.png" and "07/a.png" fail because
// the segment must equal the number as text. At least one segment must follow the number, so "7"
// or "patients/7" alone is refused. Paths are expected to have passed validObjectPath or to come
// from stored rows.
bool StorageApi::mayAccess(const Access& a, const std::string& bucket, const std::string& path, bool write) {
    if (a.service) return true;
    if (a.userId.empty()) return false;
    const auto parts = segments(path);
    // Feedback screenshots without a practice: any signed-in account may add one, nobody reads them.
    if (bucket == "images" && parts.size() == 2 && parts[0] == "feedback") return write;
    if (!a.officeId) return false;
    const std::string office = std::to_string(*a.officeId);
    std::size_t at = 0;
    if (bucket == "images" && parts[0] == "patients") at = 1;
    // The practice's own pictures (image, invoice logo) are written only with the practice-settings right.
    if (write && bucket == "branding" && parts.size() > 2 && parts[1] == "office" && !a.officeSettings) return false;
    return parts.size() > at + 1 && isDigits(parts[at]) && parts[at] == office;
}

std::string StorageApi::fileOf(const std::string& bucket, const std::string& path) const {
    // The path is validated; the resolved file must still lie inside the bucket's folder.
    const std::string bucketRoot = m_root + "/" + bucket;
    // cleanPath works on the text and does not look at the disk, so links are not resolved here;
    // upload does that for the folder it writes to. The slash at the end of the compared prefix
    // keeps a folder such as "images2" from counting as "images". An empty result means the path
    // is refused, and callers must test for it or use it where an empty name finds no file.
    const std::string file = QDir::cleanPath(QString::fromStdString(bucketRoot + "/" + path)).toStdString();
    if (file.rfind(bucketRoot + "/", 0) != 0) return {};
    return file;
}

Response StorageApi::handle(const Request& request, const std::optional<Caller>& caller, const std::string& path) {
    try {
        return route(request, caller, path);
    } catch (const PgError& e) {
        // Values the database cannot hold (a NUL character) are the request's fault; 500 stays for the
        // server's own faults.
        if (e.sqlstate.rfind("22", 0) == 0) return storageError(400, "InvalidRequest", "Invalid value in the request");
        throw;
    }
}

// The order of the checks matters: bucket, then path, then the two kinds of access that need no
// caller, then the caller's rights. "object/sign/images/7/a.png" becomes access "sign", bucket
// "images" and object "7/a.png"; without one of the three prefixes access stays empty, which marks
// the plain upload, download and delete routes.
Response StorageApi::route(const Request& request, const std::optional<Caller>& caller, const std::string& path) {
    if (path.rfind("object/", 0) != 0) return storageError(404, "not_found", "Route not found");
    std::string rest = path.substr(7);
    std::string access;
    for (const char* kind : {"public/", "sign/", "authenticated/"}) {
        if (rest.rfind(kind, 0) == 0) {
            // The kind is stored without its slash, and the slash is then cut off together with
            // it. Only one prefix is removed, so "public/sign/x" leaves "sign" as the bucket,
            // which does not exist.
            access = std::string(kind, std::strlen(kind) - 1);
            rest = rest.substr(access.size() + 1);
            break;
        }
    }
    // Must come before the split into bucket and object, which would take "list" for a bucket
    // name.
    if (rest.rfind("list/", 0) == 0) {
        const std::string bucket = rest.substr(5);
        if (std::find(kBuckets.begin(), kBuckets.end(), bucket) == kBuckets.end())
            return storageError(404, "Bucket not found", "Bucket not found");
        if (request.method != "POST") return storageError(405, "Method not allowed", "Method not allowed");
        if (!caller || caller->role == "anon") return storageError(403, "Unauthorized", "Invalid JWT");
        return list(request, accessOf(request, *caller), bucket);
    }
    const auto slash = rest.find('/');
    const std::string bucket = rest.substr(0, slash);
    const std::string object = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (std::find(kBuckets.begin(), kBuckets.end(), bucket) == kBuckets.end())
        return storageError(404, "Bucket not found", "Bucket not found");
    // The objects to delete are named in the body, so object is empty here and would fail
    // validObjectPath below. An anon caller gets this far, but its Access has no user: mayAccess
    // drops each path and the answer is an empty list.
    if (request.method == "DELETE" && access.empty() && object.empty()) {
        if (!caller) return storageError(403, "Unauthorized", "Invalid JWT");
        return remove(request, accessOf(request, *caller), bucket);
    }
    if (!validObjectPath(object)) return storageError(400, "InvalidKey", "Invalid key: " + object);

    if (access == "public") {
        if (request.method != "GET") return storageError(405, "Method not allowed", "Method not allowed");
        if (bucket != "branding") return storageError(400, "InvalidRequest", "The bucket is not public");
        return download(bucket, object);
    }
    // The token stands in for the caller, so no login is needed. Only GET ends here; a POST to the
    // same address asks for a new link and goes through the caller's checks below.
    if (access == "sign" && request.method == "GET") {
        const std::string token = request.queryValue("token");
        if (token.empty()) return storageError(400, "InvalidRequest", "Missing token");
        if (!verifyToken(token, bucket, object, nowSeconds())) return storageError(400, "InvalidJWT", "Invalid or expired signature");
        return download(bucket, object);
    }
    if (!caller || caller->role == "anon") return storageError(403, "Unauthorized", "Invalid JWT");
    const Access a = accessOf(request, *caller);
    // Only requests without an access prefix can write. Asking for a link counts as reading, so
    // whoever may read an object may also pass it on by link.
    const bool write = access.empty() && (request.method == "POST" || request.method == "PUT");
    if (!mayAccess(a, bucket, object, write)) {
        // Objects of other practices are indistinguishable from missing ones.
        if (write) return storageError(403, "Unauthorized", "new row violates row-level security policy");
        return notFound();
    }
    if (access == "sign") {
        if (request.method != "POST") return storageError(405, "Method not allowed", "Method not allowed");
        return sign(request, bucket, object);
    }
    if (write) return upload(request, a, bucket, object);
    if (request.method == "GET") return download(bucket, object);
    return storageError(405, "Method not allowed", "Method not allowed");
}

Response StorageApi::upload(const Request& request, const Access& a, const std::string& bucket, const std::string& path) {
    // The extension is taken from the object's path, not from the form's filename, and is checked
    // before the body is parsed.
    if (!allowedExtension(bucket, extensionOf(path))) return storageError(415, "invalid_mime_type", "File type not allowed");
    std::string contentType = request.header("content-type");
    std::string cacheControl = request.header("cache-control");
    // A browser client sends a file as a form: a "cacheControl" field and the file's part. Only the
    // file's bytes are the object; a raw body is the object as it is.
    std::string formBytes;
    const bool form = !formDataBoundary(contentType).empty();
    if (form) {
        const auto parts = parseFormData(request.body, formDataBoundary(contentType));
        if (!parts) return storageError(400, "InvalidRequest", "Malformed multipart body");
        const FormPart* file = nullptr;
        for (const FormPart& p : *parts) {
            // The file is the first part that has a filename or an unfamiliar name, so a file part
            // with an empty name and no filename is found as well. Later candidates are ignored.
            if (p.name == "cacheControl") cacheControl = p.data;
            else if (!file && (p.filename || (p.name != "metadata" && p.name != "cacheControl"))) file = &p;
        }
        if (!file) return storageError(400, "InvalidRequest", "The form holds no file");
        // parts ends with this block and file points into it, so the bytes are copied out first.
        // The form's own content type is replaced by that of the file's part, which may be empty
        // and then falls back to the general binary type.
        formBytes = file->data;
        contentType = file->contentType;
    }
    const std::string& bytes = form ? formBytes : request.body;
    if (contentType.empty()) contentType = "application/octet-stream";
    const std::string lowerType = lower(contentType);
    // Searching for a piece of the type also catches "application/xhtml+xml" and "image/svg+xml;
    // charset=utf-8". The extension alone would not do, because download sends back the content
    // type stored here.
    if (lowerType.find("html") != std::string::npos || lowerType.find("svg") != std::string::npos)
        return storageError(415, "invalid_mime_type", "mime type " + contentType + " is not supported");
    const bool upsert = lower(request.header("x-upsert")) == "true";
    // For callers other than the service role this switches off replacing even when x-upsert is
    // set. A first upload still succeeds; a second one meets Stored::exists.
    const bool insertOnly = isFeedbackPath(bucket, segments(path)) && !a.service;
    const std::string file = fileOf(bucket, path);
    if (file.empty()) return storageError(400, "InvalidKey", "Invalid key: " + path);
    const QString qfile = QString::fromStdString(file);
    if (!QDir().mkpath(QFileInfo(qfile).absolutePath())) return storageError(500, "internal", "Cannot store the object");
    // The folder chain must not leave the bucket (no links are ever created, but check anyway).
    const std::string realDir = QFileInfo(QFileInfo(qfile).absolutePath()).canonicalFilePath().toStdString();
    if ((realDir + "/").rfind(m_root + "/" + bucket + "/", 0) != 0) return storageError(400, "InvalidKey", "Invalid key: " + path);
    // The file is published before the row is written, so an upload that ends in exists or failed
    // leaves the stored row as it was.
    switch (storeFile(qfile, bytes, upsert && !insertOnly)) {
    case Stored::ok: break;
    case Stored::exists:
        // Replacing an insert-only object breaks its rule as the platform's row-level security does.
        if (upsert) return storageError(403, "Unauthorized", "new row violates row-level security policy");
        return storageError(409, "Duplicate", "The resource already exists");
    case Stored::failed: return storageError(500, "internal", "Cannot store the object");
    }
    const std::string etag = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5)
                                 .toHex()
                                 .toStdString();
    const std::string cache = cacheControlValue(cacheControl);
    // The row may exist already when an object is replaced; it then keeps its id and created_at,
    // while the other values and updated_at are renewed. An upload by the service role has no
    // user, so owner is NULL.
    const PgResult r = asService(m_pg, [&] { return m_pg.exec(
        "INSERT INTO stand_in.storage_object (bucket, path, owner, content_type, cache_control, size, etag) "
        "VALUES ($1, $2, $3::uuid, $4, $5, $6::bigint, $7) ON CONFLICT (bucket, path) DO UPDATE SET owner = EXCLUDED.owner, "
        "content_type = EXCLUDED.content_type, cache_control = EXCLUDED.cache_control, size = EXCLUDED.size, "
        "etag = EXCLUDED.etag, updated_at = now() RETURNING id",
        {bucket, path, a.userId.empty() ? PgParam() : PgParam(a.userId), contentType, cache.empty() ? PgParam() : PgParam(cache),
         std::to_string(bytes.size()), etag}); });
    return Response::json(200, Json{{"Key", bucket + "/" + path}, {"Id", r.text()}});
}

// Checks no rights: route must have allowed the access through the public bucket, a token or
// mayAccess. The file decides whether the object exists. If its row is missing, the bytes still go
// out, as a general binary type and without Cache-Control.
Response StorageApi::download(const std::string& bucket, const std::string& path) {
    const std::string file = fileOf(bucket, path);
    QFile in(QString::fromStdString(file));
    if (file.empty() || !QFileInfo(in).isFile() || !in.open(QIODevice::ReadOnly)) return notFound();
    Response r;
    r.status = 200;
    const QByteArray bytes = in.readAll();
    r.body.assign(bytes.constData(), std::size_t(bytes.size()));
    const PgResult meta = asService(m_pg, [&] {
        return m_pg.exec("SELECT content_type, cache_control FROM stand_in.storage_object WHERE bucket = $1 AND path = $2", {bucket, path});
    });
    r.contentType = meta.rows() == 1 ? meta.text(0, 0) : "application/octet-stream";
    if (meta.rows() == 1 && !meta.isNull(0, 1)) r.headers.emplace_back("Cache-Control", cacheControlValue(meta.text(0, 1)));
    return r;
}

namespace {

// Makes a prefix pattern in which the text stands for itself: "a_b" becomes "a\_b%", so the
// underscore matches only an underscore. The backslash is the escape character the queries in list
// use.
std::string likePattern(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

}  // namespace

// Builds one folder level out of flat paths. Folders have no rows of their own; they come from the
// paths of the objects below them. Sorting and paging therefore happen here, after all matching
// rows are read, and not in SQL.
Response StorageApi::list(const Request& request, const Access& a, const std::string& bucket) {
    const Json body = parseRequestJson(request.body.empty() ? std::string("{}") : request.body);
    if (!body.is_object()) return storageError(400, "InvalidRequest", "The body must be a JSON object");
    // Both helpers tell absent from wrong: a missing or null key gives the default, a value of the
    // wrong type gives nullopt, which ends in a 400.
    auto text = [&](const char* key, const Json& in) -> std::optional<std::string> {
        if (!in.contains(key) || in[key].is_null()) return std::string();
        if (!in[key].is_string()) return std::nullopt;
        return in[key].get<std::string>();
    };
    auto count = [&](const char* key, long long fallback) -> std::optional<long long> {
        if (!body.contains(key) || body[key].is_null()) return fallback;
        if (!body[key].is_number_integer() || body[key].get<long long>() < 0) return std::nullopt;
        return body[key].get<long long>();
    };
    const auto prefixGiven = text("prefix", body);
    const auto search = text("search", body);
    const auto limit = count("limit", 100);
    const auto offset = count("offset", 0);
    if (!prefixGiven || !search || !limit || !offset) return storageError(400, "InvalidRequest", "Invalid list options");
    std::string column = "name", order = "asc";
    if (body.contains("sortBy") && !body["sortBy"].is_null()) {
        const Json& sort = body["sortBy"];
        const auto c = sort.is_object() ? text("column", sort) : std::nullopt;
        const auto o = sort.is_object() ? text("order", sort) : std::nullopt;
        if (!c || !o) return storageError(400, "InvalidRequest", "Invalid sortBy");
        if (!c->empty()) column = *c;
        if (!o->empty()) order = lower(*o);
    }
    static const std::vector<std::string> columns{"name", "updated_at", "created_at", "last_accessed_at"};
    if (std::find(columns.begin(), columns.end(), column) == columns.end() || (order != "asc" && order != "desc"))
        return storageError(400, "InvalidRequest", "Invalid sortBy");
    // The prefix names a folder.
    std::string prefix = *prefixGiven;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    // The number of slashes is the index of the segment to show. Prefix "7/docs" becomes "7/docs/"
    // with level 2: "7/docs/a.pdf" has three segments and is listed as the file "a.pdf", while
    // "7/docs/x/b.pdf" has four and yields the folder "x".
    const std::size_t level = std::size_t(std::count(prefix.begin(), prefix.end(), '/'));

    // Only the caller's practice folders can hold readable objects; each one is still checked by the
    // bucket's read rule.
    PgParams params{bucket, likePattern(prefix + *search)};
    std::string within;
    if (!a.service) {
        if (!a.officeId) return Response::json(200, Json::array());
        const std::string office = std::to_string(*a.officeId) + "/";
        // The placeholders are numbered by position, so params and within must grow together: $3
        // is the practice's folder, and $4 exists only for "images". For office 7 the patterns are
        // "7/%" and "patients/7/%"; the slash keeps "70/" out.
        params.push_back(likePattern(office));
        within = " AND (path LIKE $3";
        if (bucket == "images") {
            params.push_back(likePattern("patients/" + office));
            within += " OR path LIKE $4";
        }
        within += ")";
    }
    const PgResult rows = asService(m_pg, [&] {
        return m_pg.exec(
            "SELECT path, id, to_char(created_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
            "to_char(updated_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), content_type, cache_control, size, etag "
            "FROM stand_in.storage_object WHERE bucket = $1 AND path ILIKE $2 ESCAPE '\\'" + within,
            params);
    });
    std::set<std::string> folders;
    std::vector<Json> files;
    for (int i = 0; i < rows.rows(); ++i) {
        const std::string path = rows.text(i, 0);
        if (!mayAccess(a, bucket, path, false)) continue;
        const auto parts = segments(path);
        if (parts.size() <= level) continue;
        if (parts.size() > level + 1) {
            // Many objects can share a folder; the set keeps each name once and in order.
            folders.insert(parts[level]);
            continue;
        }
        const long long size = std::stoll(rows.text(i, 6));
        Json metadata = Json::object();
        metadata["eTag"] = "\"" + rows.value(i, 7).value_or("") + "\"";
        metadata["size"] = size;
        metadata["mimetype"] = rows.text(i, 4);
        metadata["cacheControl"] = rows.isNull(i, 5) ? std::string("no-cache") : cacheControlValue(rows.text(i, 5));
        metadata["lastModified"] = rows.text(i, 3);
        metadata["contentLength"] = size;
        metadata["httpStatusCode"] = 200;
        files.push_back(Json{{"name", parts[level]}, {"id", rows.text(i, 1)}, {"updated_at", rows.text(i, 3)},
                             {"created_at", rows.text(i, 2)}, {"last_accessed_at", rows.text(i, 3)}, {"metadata", metadata}});
    }
    const bool descending = order == "desc";
    // last_accessed_at is filled from updated_at, so both sort by the same value.
    const std::string key = column == "last_accessed_at" ? "updated_at" : column;
    std::stable_sort(files.begin(), files.end(), [&](const Json& x, const Json& y) {
        // The times are compared as text. That works because year, month, day and time stand in
        // this order with fixed widths, all in UTC. Equal keys are ordered by name, upwards in
        // both directions, which keeps pages stable between requests.
        const auto a1 = x[key].get<std::string>(), b1 = y[key].get<std::string>();
        if (a1 != b1) return descending ? b1 < a1 : a1 < b1;
        return x["name"].get<std::string>() < y["name"].get<std::string>();
    });
    Json listed = Json::array();
    // Folders come before files and follow only the direction, since they have no times to sort
    // by.
    auto folderNames = std::vector<std::string>(folders.begin(), folders.end());
    if (descending) std::reverse(folderNames.begin(), folderNames.end());
    for (const std::string& f : folderNames)
        listed.push_back(Json{{"name", f}, {"id", nullptr}, {"updated_at", nullptr}, {"created_at", nullptr},
                              {"last_accessed_at", nullptr}, {"metadata", nullptr}});
    for (Json& f : files) listed.push_back(std::move(f));
    Json page = Json::array();
    // Offset and limit count folders and files together: with folders a, b and files c, d, e,
    // offset 1 and limit 2 give b and c. An offset past the end gives an empty page.
    for (std::size_t i = std::size_t(*offset); i < listed.size() && page.size() < std::size_t(*limit); ++i) page.push_back(listed[i]);
    return Response::json(200, page);
}

// route has already checked that the caller may read the object, and the link passes that right on
// until it expires. A link is made only for an object that exists.
Response StorageApi::sign(const Request& request, const std::string& bucket, const std::string& path) {
    const Json body = parseRequestJson(request.body.empty() ? std::string("{}") : request.body);
    if (!body.is_object() || !body.contains("expiresIn") || !body["expiresIn"].is_number_integer() || body["expiresIn"].get<long long>() <= 0)
        return storageError(400, "InvalidRequest", "expiresIn must be a positive integer");
    if (!QFileInfo::exists(QString::fromStdString(fileOf(bucket, path)))) return notFound();
    // Longer wishes are cut to 365 days without an error. Cutting before the current time is added
    // also keeps the sum from overflowing.
    const long long expiresIn = std::min<long long>(body["expiresIn"].get<long long>(), 365LL * 24 * 3600);
    const std::string token = signToken(bucket, path, nowSeconds() + expiresIn);
    // Slashes stay as they are so the address keeps its segments: "7/a b.png" becomes
    // "7/a%20b.png". The token holds the unencoded path.
    const QByteArray encodedPath = QUrl::toPercentEncoding(QString::fromStdString(path), "/");
    return Response::json(200, Json{{"signedURL", "/object/sign/" + bucket + "/" + encodedPath.toStdString() + "?token=" + token}});
}

// Each entry is judged on its own, and one that is malformed, not permitted or not there is
// skipped without an error. The answer lists only what was deleted, so a caller learns of skipped
// entries by comparing. Despite the key's name, entries are full object paths: a folder fails the
// isFile test and nothing below it is touched.
Response StorageApi::remove(const Request& request, const Access& a, const std::string& bucket) {
    const Json body = parseRequestJson(request.body.empty() ? std::string("{}") : request.body);
    if (!body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array())
        return storageError(400, "InvalidRequest", "prefixes must be a list");
    Json removed = Json::array();
    for (const Json& p : body["prefixes"]) {
        if (!p.is_string()) continue;
        const std::string path = p.get<std::string>();
        if (!validObjectPath(path) || !mayAccess(a, bucket, path, false)) continue;
        const std::string file = fileOf(bucket, path);
        if (file.empty() || !QFileInfo(QString::fromStdString(file)).isFile()) continue;
        // The row is deleted only once the file is gone, so an object whose file cannot be removed
        // stays listed.
        if (!QFile::remove(QString::fromStdString(file))) continue;
        asService(m_pg, [&] { return m_pg.exec("DELETE FROM stand_in.storage_object WHERE bucket = $1 AND path = $2", {bucket, path}); });
        removed.push_back(Json{{"name", path}, {"bucket_id", bucket}});
    }
    return Response::json(200, removed);
}

}  // namespace halvex::backend
