// Image objects for other classes that hand pictures to scripts (the
// clipboard, picture drops, TWAIN transfers), and the ports through which
// Image reaches the projector's movie player, which the projector fills at
// start. Without the ports (the command-line tool) the members that need
// the movie answer Null or false.
#pragma once

#include <windows.h>

#include <cstddef>

#include "medialib/dib.h"
#include "runtime/script_api.h"

namespace kelpo {

// A new Image of this engine holding `dib` (moved from); Null when the
// engine has no Image class or the picture is empty.
Value NewImageFromDib(ScriptContext* context, Dib&& dib);
// The same from a packed DIB (a BITMAPINFOHEADER, colour table and pixels,
// as CF_DIB and TWAIN's native transfers give it); Null when it is not one.
Value NewImageFromPackedDib(ScriptContext* context, const void* data, size_t size);
// The picture of an Image value; null for anything else.
const Dib* DibOfImage(ScriptContext* context, const Value& value);

struct MediaMoviePort {
    // Draws the main window's movie through the player's view object into
    // `dc`, whose origin is `area`'s top-left (client coordinates of the
    // main window); false without a player.
    bool (*drawMovie)(HDC dc, const RECT& area) = nullptr;
    // Draws `frame` of the movie file at `path` at width x height into
    // `dc` through a hidden player of its own.
    bool (*drawMovieFile)(const char* path, int frame, int width, int height, HDC dc) = nullptr;
    // Loads the movie file into `layer` of the main window's player.
    bool (*loadMovie)(int layer, const char* path) = nullptr;
};
void SetMediaMoviePort(const MediaMoviePort& port);
// The port as the program filled it (empty members without one).
const MediaMoviePort& CurrentMediaMoviePort();

}  // namespace kelpo
