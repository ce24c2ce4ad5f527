// Embedded files inside the settings stream.
#include "host/data/embedded_file.h"

#include <vector>

#include "host/data/counted_text.h"
#include "host/data/failure_report.h"
#include "host/data/host_exceptions.h"
#include "host/data/safe_names.h"
#include "platform/files.h"

namespace kelpo {

void ReadEmbeddedFile(ByteReader& reader, const std::string& instanceFolder, char* path) {
    path[0] = '\0';
    std::string name = ReadCountedText(reader);
    uint32_t length = ReadU32(reader);
    // The content is consumed before any check, so a rejected or empty entry still leaves the
    // reader at the next field.
    const uint8_t* content = ReadBytes(reader, length);
    if (length == 0) return;
    std::string target = instanceFolder + name;
    // The length limit keeps the joined path inside the 260-byte path text, and IsBareFileName
    // refuses names that would leave the folder.
    if (!IsBareFileName(name) || target.size() >= kPathTextSize) {
        ReportFailure(("Refused the embedded file name \"" + name + "\"").c_str());
        return;
    }
    if (!WriteWholeFile(target, content, length)) {
        ReportFailure(LastErrorException().what());
        return;
    }
    CopyToTextBuffer(path, kPathTextSize, target);
}

void WriteEmbeddedFile(ByteWriter& writer, const char* path) {
    std::vector<uint8_t> content;
    // A missing or unreadable file is written as an empty entry, which ReadEmbeddedFile reads back
    // as no file.
    if (path[0] == '\0' || !ReadWholeFile(path, content)) {
        WriteCountedText(writer, std::string());
        WriteU32(writer, 0);
        return;
    }
    std::string full = path;
    // Only the part after the last slash or backslash is stored as the name.
    size_t slash = full.find_last_of("\\/");
    WriteCountedText(writer, slash == std::string::npos ? full : full.substr(slash + 1));
    WriteU32(writer, static_cast<uint32_t>(content.size()));
    WriteBytes(writer, content.data(), content.size());
}

}  // namespace kelpo
