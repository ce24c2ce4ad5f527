// Reading and writing the shape-mask list.
#include "host/data/shape_masks.h"

#include "host/data/byte_buffers.h"
#include "host/data/counted_text.h"
#include "host/data/failure_report.h"
#include "host/data/host_exceptions.h"
#include "host/data/safe_names.h"
#include "platform/files.h"

namespace kelpo {

void ReadShapeMasks(const uint8_t* bytes, size_t length, const std::string& instanceFolder,
                    std::vector<std::string>& names) {
    ByteReader reader = MakeByteReader(bytes, length);
    try {
        // Each entry is read in full (name, length, bytes) before it is checked, so the reader
        // always stays at the next entry's start.
        uint32_t count = ReadU32(reader);
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = ReadCountedText(reader);
            uint32_t size = ReadU32(reader);
            const uint8_t* content = ReadBytes(reader, size);
            // The name is checked in its on-disk form, with ".msk", before anything is appended or
            // written.
            if (!IsBareFileName(name + ".msk"))
                throw CTopBaseException("Refused the mask name \"" + name + "\"");
            // The name is listed before the size test, so an empty mask is still named but gets no
            // file.
            names.push_back(name);
            if (size > 0 && !WriteWholeFile(instanceFolder + name + ".msk", content, size))
                throw LastErrorException();
        }
    } catch (const CTopBaseException& failure) {
        // The first failure is reported and ends the loop; names appended before it stay in
        // `names`.
        ReportFailure(failure.what());
    }
}

// Produces the layout ReadShapeMasks expects: the count, then per mask its name, length and bytes.
std::vector<uint8_t> WriteShapeMasks(const std::vector<ShapeMask>& masks) {
    ByteWriter writer;
    WriteU32(writer, static_cast<uint32_t>(masks.size()));
    for (const ShapeMask& mask : masks) {
        WriteCountedText(writer, mask.name);
        WriteU32(writer, static_cast<uint32_t>(mask.content.size()));
        WriteBytes(writer, mask.content.data(), mask.content.size());
    }
    return writer;
}

}  // namespace kelpo
