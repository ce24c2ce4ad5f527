// Packing and unpacking the "SM" container with zlib.
#include "host/data/packed_container.h"

#include <zlib.h>

#include "host/data/byte_buffers.h"
#include "host/data/failure_report.h"
#include "host/data/host_exceptions.h"

namespace kelpo {

// The same messages serve packing and unpacking; any code not listed, such as Z_VERSION_ERROR,
// gets the general message.
const char* ZlibErrorMessage(int code) {
    switch (code) {
        case Z_BUF_ERROR:
            return "There was not enough room in the compress(uncompress) output buffer";
        case Z_MEM_ERROR: return "There was not enough memory for compress(uncompress)";
        case Z_DATA_ERROR: return "The compress(uncompress) input data was corrupted";
        case Z_STREAM_ERROR: return "The compress level parameter is invalid";
        default: return "Compression or uncompression failed";
    }
}

std::vector<uint8_t> UnpackContainerOrThrow(const uint8_t* bytes, size_t length) {
    // A container must be longer than its 16-byte header, so even an empty payload needs at least
    // one stream byte.
    if (length <= kContainerHeaderSize) throw CZipException(0, "Bad compressed data length");
    if (bytes[0] != 'S' || bytes[1] != 'M' || bytes[2] != 1 || bytes[3] != 0)
        throw CZipException(0, "Bad compressed data header");
    // The sizes sit at offsets 4 and 8; the CRC at offset 12 is never read here.
    uint32_t uncompressedSize = LoadU32(bytes + 4);
    uint32_t compressedSize = LoadU32(bytes + 8);
    // Bytes after the declared compressed size are allowed and ignored; a shorter remainder is
    // refused.
    if (length - kContainerHeaderSize < compressedSize)
        throw CZipException(0, "Bad compressed data length");

    // zlib cannot expand data more than about 1032 times: a larger declared
    // size is a damaged header, refused before anything is allocated for it.
    if (static_cast<uint64_t>(uncompressedSize) >
        static_cast<uint64_t>(compressedSize) * 1032 + 1024)
        throw CZipException(Z_DATA_ERROR, ZlibErrorMessage(Z_DATA_ERROR));
    // With a compressed size of 100, the largest declared size that passes is 100 * 1032 + 1024 =
    // 104224; the 64-bit arithmetic keeps the product from wrapping for sizes near 4 GiB.
    std::vector<uint8_t> out;
    try {
        // At least one byte is allocated so out.data() points at a buffer even when the declared
        // size is 0.
        out.resize(uncompressedSize ? uncompressedSize : 1);
    } catch (const std::bad_alloc&) {
        throw CZipException(Z_MEM_ERROR, ZlibErrorMessage(Z_MEM_ERROR));
    }
    // produced starts as the buffer's capacity and uncompress replaces it with the bytes actually
    // written; a stream that would write more fails with Z_BUF_ERROR.
    uLongf produced = uncompressedSize;
    int code = uncompress(out.data(), &produced, bytes + kContainerHeaderSize, compressedSize);
    if (code != Z_OK) throw CZipException(code, ZlibErrorMessage(code));
    out.resize(produced);
    return out;
}

bool UnpackContainer(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out) {
    try {
        out = UnpackContainerOrThrow(bytes, length);
        return true;
    } catch (const CTopBaseException& failure) {
        ReportFailure(failure.what());
    } catch (const std::bad_alloc&) {
        ReportFailure(ZlibErrorMessage(Z_MEM_ERROR));
    }
    // Every caught failure leaves out empty instead of holding its earlier contents.
    out.clear();
    return false;
}

std::vector<uint8_t> PackContainer(const uint8_t* bytes, size_t length) {
    // compressBound gives the worst-case size; compress2 then sets bound to the real compressed
    // size, and the vector is cut to header plus that.
    uLongf bound = compressBound(static_cast<uLong>(length));
    std::vector<uint8_t> out(kContainerHeaderSize + bound);
    int code = compress2(out.data() + kContainerHeaderSize, &bound, bytes,
                         static_cast<uLong>(length), Z_BEST_COMPRESSION);
    if (code != Z_OK) throw CZipException(code, ZlibErrorMessage(code));
    out.resize(kContainerHeaderSize + bound);
    out[0] = 'S';
    out[1] = 'M';
    out[2] = 1;
    out[3] = 0;
    StoreU32(&out[4], static_cast<uint32_t>(length));
    StoreU32(&out[8], static_cast<uint32_t>(bound));
    // The CRC covers the uncompressed input, starting from zlib's initial value 0.
    StoreU32(&out[12], static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(length))));
    return out;
}

}  // namespace kelpo
