// Image.captureFrame's drawing: a frame of any movie file through a hidden
// player of its own.
#pragma once

#include <windows.h>

namespace kelpo {

// Creates a hidden width x height player window at (2048, 2048) from the
// player the main frame uses, loads the movie at `path`, stops it, sends it
// to `frame` and draws it through its view object into `dc`; the player is
// destroyed afterwards. False when any step fails.
bool DrawMovieFileFrame(const char* path, int frame, int width, int height, HDC dc);

}  // namespace kelpo
