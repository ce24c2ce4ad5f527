// URL percent coding at the byte level (see url_coding.h).
#include "platform/url_coding.h"

namespace kelpo {

std::string DecodeFormText(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        int byte = PercentEscapedByte(text, length, i);
        if (byte >= 0) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace kelpo
