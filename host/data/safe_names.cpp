// File-name checks for stored and requested names.
#include "host/data/safe_names.h"

#include "host/data/counted_text.h"

namespace kelpo {

bool IsBareFileName(const std::string& name) {
    // kPathTextSize counts the terminator, so with 260-byte path texts a name may have at most 259
    // characters.
    if (name.empty() || name.size() >= kPathTextSize) return false;
    if (name == "." || name == "..") return false;
    for (char c : name) {
        // Control characters and the characters Windows reserves in names.
        if (static_cast<unsigned char>(c) < 32) return false;
        // Bytes from 128 up pass the control check because it compares the unsigned value.
        switch (c) {
            case '/':
            case '\\':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|': return false;
            default: break;
        }
    }
    return true;
}

bool IsContainedRelativePath(const std::string& path, std::vector<std::string>* parts) {
    if (parts) parts->clear();
    bool any = false;
    size_t start = 0;
    // Using <= lets the part after the last separator be checked; start then ends one past the
    // size.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        // Empty parts from leading or doubled separators are skipped: a\\b/c gives a, b and c,
        // while C:\x fails on the colon and ..\x on the dot-dot.
        if (!part.empty()) {
            if (!IsBareFileName(part)) return false;
            if (parts) parts->push_back(part);
            any = true;
        }
        start = end + 1;
    }
    // A path with no non-empty part, such as an empty string or a lone slash, is refused.
    return any;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only ASCII A to Z are folded, by adding 32; every other byte must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace kelpo
