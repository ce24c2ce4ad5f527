// Movie headers as the host reads them, and the movie check of the builder
// and the projector: any bytes give information, a verdict or a refusal, as
// a movie and as an executable with a movie appended.
#include <cstdlib>

#include "host/data/movie_check.h"
#include "host/data/movie_info.h"
#include "platform/files.h"
#include "tests/fuzz/project_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kelpo;
    MovieInfo info;
    bool read = ReadMovieInfo(data, size, info);
    if (read && info.width != info.right - info.left) abort();
    // A movie the check finds whole has a header the host can read (one
    // appended to a program is read through the file path below).
    MovieCheck check = CheckMovie(data, size);
    bool hasSignature =
        size >= 3 && (data[0] == 'F' || data[0] == 'C') && data[1] == 'W' && data[2] == 'S';
    if (check.verdict == MovieVerdict::Whole && hasSignature && !read) abort();
    if (check.verdict != MovieVerdict::Whole && check.problem.empty()) abort();
    const std::string path = fuzz::ScratchFolder() + "movie.exe";
    if (!WriteWholeFile(path, data, size)) abort();
    ReadMovieInfoFromFile(path, info);
    return 0;
}
