// Checking a movie's bytes before they are packed or played: whether they
// are a movie at all, and whether the movie is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelpo {

enum class MovieVerdict {
    Whole,      // header, body and tags as they should be
    Damaged,    // a movie, but cut short or broken further in
    NotAMovie,  // no signature, an impossible version or length, a body that does not inflate
};

struct MovieCheck {
    MovieVerdict verdict = MovieVerdict::NotAMovie;
    std::string problem;  // what is wrong, for a message; empty when whole
};

// Reads the whole movie (inflating a compressed one) and walks its tags. A
// stand-alone player with a movie appended is checked by its movie.
MovieCheck CheckMovie(const uint8_t* bytes, size_t length);

}  // namespace kelpo
