// The ID resource and the settings identity.
#include "host/data/id_resource.h"

#include <cstring>

#include "platform/ansi.h"
#include "syslib/crypto_blocks.h"

namespace kelpo {

namespace {

// The digest covers a fixed prefix as well, so a digest of the bare bytes
// (what a naive edit would recompute) does not verify.
const char kDigestSalt[] = "Kelpo projector ID resource";

// One MD5 runs over the salt and then the bytes, taken as a single message; the reader and the
// writer both go through here, so their digests agree.
void IdDigest(const uint8_t* bytes, size_t length, uint8_t digest[16]) {
    const BytePiece pieces[] = {{kDigestSalt, sizeof kDigestSalt - 1}, {bytes, length}};
    Md5Pieces(pieces, 2, digest);
}

}  // namespace

bool ReadIdResource(const uint8_t* bytes, size_t length, const std::string& applicationName,
                    ProjectIdentity& identity) {
    // A resource no longer than the 32-byte trailer cannot hold even the terminating unit, so it
    // is refused before any digest is computed.
    if (!bytes || length <= kIdTrailerSize) return false;
    uint8_t digest[16];
    // Everything but the final 16 bytes is digested, reserved bytes included: a 50-byte resource
    // digests bytes 0 to 33 and compares the result with bytes 34 to 49.
    IdDigest(bytes, length - 16, digest);
    if (std::memcmp(digest, bytes + length - 16, 16) != 0) return false;

    // Only the bytes before the trailer are scanned, as little-endian units; an odd leftover byte
    // is ignored, and with no zero unit among them the text is refused.
    size_t units = (length - kIdTrailerSize) / 2;
    std::u16string text;
    bool terminated = false;
    for (size_t i = 0; i < units; ++i) {
        char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0) {
            terminated = true;
            break;
        }
        text.push_back(unit);
    }
    if (!terminated) return false;

    // The buffer allows two ANSI bytes per unit and is then cut to the length the conversion
    // reports.
    std::string ansi(text.size() * 2, '\0');
    ansi.resize(text.empty() ? 0 : Utf16ToAnsi(text.data(), text.size(), &ansi[0], ansi.size()));
    identity.text = ansi;
    // Only the first slash splits: "a/b/c" gives key "a" and profile "b/c".
    size_t slash = ansi.find('/');
    if (slash == std::string::npos) {
        identity.key = ansi;
        identity.profile = applicationName;
    } else {
        identity.key = ansi.substr(0, slash);
        identity.profile = ansi.substr(slash + 1);
    }
    return true;
}

std::vector<uint8_t> WriteIdResource(const std::string& registryText) {
    std::u16string units(registryText.size() + 1, u'\0');
    size_t count = registryText.empty() ? 0
                                        : AnsiToUtf16(registryText.data(), registryText.size(),
                                                      &units[0], units.size());
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<uint8_t>(units[i]));
        bytes.push_back(static_cast<uint8_t>(units[i] >> 8));
    }
    // The zero unit that ReadIdResource requires comes first, then the reserved bytes, then the
    // digest of all of them, in the order the reader checks.
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.insert(bytes.end(), 16, 0);  // reserved
    uint8_t digest[16];
    IdDigest(bytes.data(), bytes.size(), digest);
    bytes.insert(bytes.end(), digest, digest + 16);
    return bytes;
}

// A plain MD5 of the stream without the salt, unlike an ID resource's digest.
std::vector<uint8_t> ComputeSettingsIdentity(const std::vector<uint8_t>& settingsStream) {
    uint8_t digest[16];
    Md5Bytes(settingsStream.data(), settingsStream.size(), digest);
    return std::vector<uint8_t>(digest, digest + 16);
}

}  // namespace kelpo
