#pragma once

#include <optional>
#include <string>

namespace halvex::backend {

// The app's field cipher for the functions that must read or write plain values: "enc1:" + base64
// nonce + "." + base64 of AES-256-GCM cipher text and tag, keys derived from the root key by
// HMAC-SHA256 over the build's labels. Without a key every text passes unchanged.
class FieldCipher {
public:
    explicit FieldCipher(const std::string& rootKeyHex);

    bool enabled() const { return m_enabled; }
    // Texts without the prefix, and damaged cipher texts, come back unchanged.
    std::string decrypt(const std::string& text) const;
    // The empty text and cipher texts come back unchanged; plain when disabled.
    std::string encrypt(const std::string& plain) const;
    // The keyed lookup hash of an address (trimmed, lower-cased); none when disabled or blank.
    std::optional<std::string> emailHash(const std::string& address) const;

private:
    bool m_enabled = false;
    std::string m_encryptionKey, m_nonceKey, m_indexKey;
};

}  // namespace halvex::backend
