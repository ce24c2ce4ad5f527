// Windows bitmaps: a 14-byte file header ("BM", the size, the offset of the
// pixels) before a packed DIB.
#include "medialib/codecs.h"
#include "medialib/little_endian.h"

namespace kelpo {

bool ReadBmp(const uint8_t* data, size_t size, const ReadRequest&, Dib* out) {
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offset = Le32(data + 10);
    // The offset counts from the file's start; the packed DIB starts at 14.
    if (offset != 0 && (offset < 14 + 12 || offset > size)) return false;
    return DibFromPacked(data + 14, size - 14, offset == 0 ? 0 : offset - 14, out);
}

bool WriteBmp(const Dib& dib, int64_t, std::vector<uint8_t>* out) {
    if (dib.bits.empty()) return false;
    std::vector<uint8_t> header = DibHeaderBytes(dib);
    out->clear();
    out->push_back('B');
    out->push_back('M');
    PutLe32(*out, static_cast<uint32_t>(14 + header.size() + dib.bits.size()));
    PutLe32(*out, 0);
    PutLe32(*out, static_cast<uint32_t>(14 + header.size()));
    out->insert(out->end(), header.begin(), header.end());
    out->insert(out->end(), dib.bits.begin(), dib.bits.end());
    return true;
}

}  // namespace kelpo
