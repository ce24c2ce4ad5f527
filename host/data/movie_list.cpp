// Reading and writing the movie list.
#include "host/data/movie_list.h"

#include <cstdlib>
#include <ctime>

#include "host/data/byte_buffers.h"
#include "host/data/counted_text.h"
#include "host/data/failure_report.h"
#include "host/data/host_exceptions.h"
#include "host/data/safe_names.h"
#include "platform/files.h"

namespace kelpo {

namespace {

// Reads one embedded entry and extracts it; the target path or "" when the
// name was refused.
std::string ExtractEntry(ByteReader& reader, uint32_t kind, const std::string& name,
                         const std::string& instanceFolder, bool& plugInFolderMade) {
    // An embedded entry continues after its kind and name with a u32 length and that many bytes,
    // which is what WriteMovieList writes when kMovieListEmbedded is set.
    uint32_t length = ReadU32(reader);
    const uint8_t* content = ReadBytes(reader, length);
    // A stored name must be a single file name; a refusal throws, which ends ReadMovieList's loop
    // with the entries before it kept.
    if (!IsBareFileName(name))
        throw CTopBaseException("Refused the movie file name \"" + name + "\"");
    std::string folder = instanceFolder;
    if (kind == kMovieEntryPlugIn) {
        folder += std::string("Plug_Ins") + kPathSeparator;
        // plugInFolderMade is shared by every entry of one ReadMovieList call, so the Plug_Ins
        // subfolder is created at most once per list.
        if (!plugInFolderMade) {
            CreateFolder(folder);
            plugInFolderMade = true;
        }
    }
    std::string target = folder + name;
    if (!WriteWholeFile(target, content, length)) throw LastErrorException();
    return target;
}

}  // namespace

void ReadMovieList(const uint8_t* bytes, size_t length, const std::string& instanceFolder,
                   const std::string& exeFolder, MovieList& list) {
    ByteReader reader = MakeByteReader(bytes, length);
    try {
        list.flags = ReadU32(reader);
        uint32_t count = ReadU32(reader);
        bool plugInFolderMade = false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t kind = ReadU32(reader);
            std::string name = ReadCountedText(reader);
            // Embedded lists extract every entry, plug-ins too; an entry that throws adds neither
            // a path nor a kind, so paths and kinds stay the same length.
            if (list.flags & kMovieListEmbedded) {
                list.paths.push_back(
                    ExtractEntry(reader, kind, name, instanceFolder, plugInFolderMade));
                list.kinds.push_back(kind);
            } else if (kind == kMovieEntryMovie) {
                if (!IsContainedRelativePath(name))
                    throw CTopBaseException("Refused the movie file name \"" + name + "\"");
                list.paths.push_back(exeFolder + name);
                list.kinds.push_back(kind);
            }
        }
    } catch (const CTopBaseException& failure) {
        ReportFailure(failure.what());
    }
}

std::vector<uint8_t> WriteMovieList(uint32_t flags, const std::vector<MovieListEntry>& entries) {
    ByteWriter writer;
    WriteU32(writer, flags);
    WriteU32(writer, static_cast<uint32_t>(entries.size()));
    for (const MovieListEntry& entry : entries) {
        WriteU32(writer, entry.kind);
        WriteCountedText(writer, entry.name);
        if (flags & kMovieListEmbedded) {
            WriteU32(writer, static_cast<uint32_t>(entry.content.size()));
            WriteBytes(writer, entry.content.data(), entry.content.size());
        }
    }
    return writer;
}

size_t StartMovieIndex(const MovieList& list) {
    // An empty list also gives 0, which keeps the modulo below from dividing by zero.
    if (list.paths.empty() || !(list.flags & kMovieListRandomStart)) return 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Example: with 3 paths, a rand() result of 7 gives index 7 % 3 = 1.
    return static_cast<size_t>(std::rand()) % list.paths.size();
}

void DeleteEmbeddedMovies(const MovieList& list) {
    if (!(list.flags & kMovieListEmbedded)) return;
    // Only an embedded list's paths point at extracted copies, so nothing is deleted otherwise;
    // extracted plug-in files are among these paths and are deleted too.
    for (const std::string& path : list.paths) RemoveFile(path);
}

}  // namespace kelpo
