// make-test-movie: writes a Flash movie file for tests.
//
//   make-test-movie [--width PX] [--height PX] [--rate FPS] [--frames N]
//                   [--version N] [--background RRGGBB] [--compressed]
//                   [--label FRAME:TEXT]... [--fscommand FRAME:COMMAND[:ARGS]]...
//                   [--actions FRAME:ASSEMBLY]... [--button X,Y,W,H:COMMAND[:ARGS]]...
//                   [--gradient X,Y,W,H:KIND:RRGGBB:RRGGBB]... [--circle X,Y,R:RRGGBB]...
//                   [--text X,Y,H:TEXT]... [--picture X,Y,W,H:RRGGBB:RRGGBB]...
//                   [--mask X,Y,W,H]... [--tag CODE:HEXBYTES]... [--movers N] -o OUT.swf
//
// Frames count from 1. Errors go to standard error with exit status 1.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/movie-writer/movie_assembler.h"
#include "tools/movie-writer/movie_file.h"

namespace {

using namespace kelpo::movies;

const char kUsage[] =
    "usage: make-test-movie [options] -o OUT.swf\n"
    "  --width PX, --height PX     frame size in pixels (550 x 400)\n"
    "  --rate FPS                  frame rate, 8.8 fixed point (12)\n"
    "  --frames N                  frame count (1)\n"
    "  --version N                 file version byte (6)\n"
    "  --background RRGGBB         SetBackgroundColor tag\n"
    "  --compressed                CWS: zlib-compressed body\n"
    "  --label FRAME:TEXT          FrameLabel on a frame\n"
    "  --fscommand FRAME:CMD[:ARGS]  DoAction with an fscommand on a frame\n"
    "  --actions FRAME:ASSEMBLY    DoAction of assembled action text on a frame\n"
    "                              (\"push 'n', 5; setVariable\"), before its fscommands\n"
    "  --button X,Y,W,H:CMD[:ARGS]  a grey rectangle button (pixels) on every frame whose\n"
    "                              release runs an fscommand\n"
    "  --gradient X,Y,W,H:KIND:RRGGBB:RRGGBB  a rectangle (pixels) filled with a linear or\n"
    "                              radial gradient from the first colour to the second\n"
    "  --circle X,Y,R:RRGGBB       a disc of curved edges (pixels)\n"
    "  --text X,Y,H:TEXT           black text in block letters, baseline at X,Y, H pixels high\n"
    "  --picture X,Y,W,H:RRGGBB:RRGGBB  a rectangle (pixels) filled with a two by two\n"
    "                              picture (DefineBitsLossless) of the colours, checkered\n"
    "  --mask X,Y,W,H              the next drawing shows only inside this rectangle\n"
    "  --tag CODE:HEXBYTES         a raw tag before the first frame\n"
    "  --movers N                  N shapes over the frame, each circling its place by a\n"
    "                              step every frame (a drawing load)\n";

// Thrown for bad command-line input. main prints its text and exits with 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Text is rejected when it is empty, has characters after the digits, is out of long's range
// (errno), or lies outside low to high. For example, "12x" fails, while " 12" passes because
// strtol skips leading spaces.
long ParseInteger(const std::string& text, long low, long high, const char* what) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        throw UsageError(std::string(what) + " must be a number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

// Frame rates are stored in 8.8 fixed point, rounded to the nearest step. For example, 12 becomes
// 3072 and 29.97 becomes 7672. Values near 256 are held at 65535, and the negated test also
// rejects NaN.
uint16_t ParseRate(const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= 0 && value < 256))
        throw UsageError("--rate must be a number from 0 to 255.99, not \"" + text + "\"");
    return static_cast<uint16_t>(value * 256 + 0.5 > 65535 ? 65535 : value * 256 + 0.5);
}

// Exactly six hex digits, so strtoul cannot overflow or stop early.
uint32_t ParseColor(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError("--background must be six hex digits RRGGBB, not \"" + text + "\"");
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// An empty text gives no bytes. Each pair of digits becomes one byte, so "0aff" gives {0x0a,
// 0xff}.
std::vector<uint8_t> ParseHexBytes(const std::string& text) {
    if (text.size() % 2 != 0 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError("tag bytes must be pairs of hex digits, not \"" + text + "\"");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// Splits "FRAME:REST" and checks the frame number.
int SplitFrame(const std::string& text, std::string& rest, const char* option) {
    // Splits at the first colon, so REST may hold further colons. The frame is only range-checked
    // here; the check against the frame count comes after all options are read.
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        throw UsageError(std::string(option) + " needs FRAME:..., not \"" + text + "\"");
    rest = text.substr(colon + 1);
    return static_cast<int>(ParseInteger(text.substr(0, colon), 1, 65535, option));
}

// "--button X,Y,W,H:COMMAND[:ARGS]": a rectangle button in `buttons`,
// placed at the next depth, whose release runs the fscommand.
void AddButton(MovieBuilder& buttons, int depth, const std::string& value) {
    const size_t colon = value.find(':');
    long box[4] = {0, 0, 0, 0};
    size_t start = 0;
    // The first three numbers end at commas and the fourth at the colon. A missing colon, or a
    // comma found past it, throws.
    for (int k = 0; k < 4; ++k) {
        const size_t end = k < 3 ? value.find(',', start) : colon;
        if (end == std::string::npos || end > colon)
            throw UsageError("--button needs X,Y,W,H:COMMAND, not \"" + value + "\"");
        // X and Y may be 0, but W and H must be at least 1. All four are in pixels, up to 4000.
        box[k] =
            ParseInteger(value.substr(start, end - start), k < 2 ? 0 : 1, 4000, "--button size");
        start = end + 1;
    }
    const std::string rest = value.substr(colon + 1);
    const size_t split = rest.find(':');
    const std::string command = rest.substr(0, split);
    const std::string arguments = split == std::string::npos ? "" : rest.substr(split + 1);
    if (command.empty()) throw UsageError("--button needs a command name");
    // Quotes are rejected because the command and its arguments are spliced into single-quoted
    // action text below.
    if ((command + arguments).find_first_of("'\"") != std::string::npos)
        throw UsageError("--button commands cannot hold quotes");
    const int32_t twips = 20;
    // The face is drawn from the origin, and PlaceAt moves it to X,Y.
    uint16_t face = buttons.Shape(RectangleShape(0, 0, static_cast<int32_t>(box[2]) * twips,
                                                 static_cast<int32_t>(box[3]) * twips, 0x808080));
    uint16_t button = buttons.Button(
        {{0x0F, face, 1, {}}}, "push 'FSCommand:" + command + "', '" + arguments + "'; getURL2 0");
    buttons.PlaceAt(
        depth, button,
        Translate(static_cast<int32_t>(box[0]) * twips, static_cast<int32_t>(box[1]) * twips));
}

// "X,Y,...:REST": `count` integers before the colon (pixels).
std::vector<int32_t> ParseNumbers(const std::string& value, int count, std::string& rest,
                                  const char* option) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos)
        throw UsageError(std::string(option) + " needs numbers and a colon, not \"" + value + "\"");
    rest = value.substr(colon + 1);
    std::vector<int32_t> numbers;
    size_t start = 0;
    for (int k = 0; k < count; ++k) {
        const size_t end = k + 1 < count ? value.find(',', start) : colon;
        if (end == std::string::npos || end > colon)
            throw UsageError(std::string(option) + " needs " + std::to_string(count) +
                             " numbers, not \"" + value + "\"");
        numbers.push_back(
            static_cast<int32_t>(ParseInteger(value.substr(start, end - start), 0, 4000, option)));
        start = end + 1;
    }
    return numbers;
}

uint32_t ParseRgb(const std::string& text, const char* option) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError(std::string(option) + " colours are six hex digits, not \"" + text + "\"");
    // The top byte is set to 0xFF; AddCircle masks it off again.
    return 0xFF000000u | static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

void AddGradient(MovieBuilder& movie, int depth, const std::string& value) {
    std::string rest;
    std::vector<int32_t> box = ParseNumbers(value, 4, rest, "--gradient");
    // The kind ends at the first colon of rest and the first colour at the second. Any later colon
    // stays in the second colour and fails ParseRgb.
    const size_t first = rest.find(':'), second = rest.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        throw UsageError("--gradient needs X,Y,W,H:KIND:RRGGBB:RRGGBB");
    const std::string kind = rest.substr(0, first);
    if (kind != "linear" && kind != "radial")
        throw UsageError("--gradient kind is linear or radial, not \"" + kind + "\"");
    const int32_t twips = kTwipsPerPixel;
    // The rectangle starts at the origin, and the placement below moves it to X,Y.
    ShapeDrawing shape = RectangleShape(0, 0, box[2] * twips, box[3] * twips, 0);
    ShapeGradient gradient;
    gradient.type = kind == "linear" ? 0x10 : 0x12;
    // Linear: across the width; radial: out to the nearer side.
    double size = kind == "linear" ? box[2] : std::min(box[2], box[3]);
    // Dividing by 32768 scales the gradient's 32768-twip square to size pixels. For example, W =
    // 100 gives 2000 / 32768 ≈ 0.061.
    gradient.matrix.scaleX = gradient.matrix.scaleY = size * twips / 32768.0;
    // The gradient is centred in the rectangle. For a radial kind, this makes it reach the nearer
    // side.
    gradient.matrix.translateX = box[2] * twips / 2;
    gradient.matrix.translateY = box[3] * twips / 2;
    gradient.stops = {{0, ParseRgb(rest.substr(first + 1, second - first - 1), "--gradient")},
                      {255, ParseRgb(rest.substr(second + 1), "--gradient")}};
    shape.gradient = {gradient};
    movie.PlaceAt(depth, movie.Shape(shape), Translate(box[0] * twips, box[1] * twips));
}

// A disc of eight quadratic curves around (x, y), in twips.
ShapeDrawing DiscDrawing(int32_t x, int32_t y, int32_t r, uint32_t fill) {
    // The control points lie on the circle's octagon.
    ShapeDrawing disc;
    disc.startX = x + r;
    disc.startY = y;
    for (int i = 0; i < 8; ++i) {
        double a0 = i * 3.14159265358979 / 4, a1 = (i + 1) * 3.14159265358979 / 4;
        // A control point at distance r / cos(π/8) on the mid-angle is where the tangents at the
        // two ends of the arc meet. For r = 100, that distance is about 108.24.
        double am = (a0 + a1) / 2, reach = r / std::cos(3.14159265358979 / 8);
        disc.edges.push_back({true, x + static_cast<int32_t>(std::lround(reach * std::cos(am))),
                              y + static_cast<int32_t>(std::lround(reach * std::sin(am))),
                              x + static_cast<int32_t>(std::lround(r * std::cos(a1))),
                              y + static_cast<int32_t>(std::lround(r * std::sin(a1)))});
    }
    // The last end is set to the exact start, so rounding cannot leave the outline open.
    disc.edges.back().x = disc.startX;
    disc.edges.back().y = disc.startY;
    disc.fill = fill;
    return disc;
}

void AddCircle(MovieBuilder& movie, int depth, const std::string& value) {
    std::string rest;
    std::vector<int32_t> n = ParseNumbers(value, 3, rest, "--circle");
    const int32_t t = kTwipsPerPixel;
    // The disc is built at absolute coordinates, so it is placed without a translation. The mask
    // drops the top byte that ParseRgb sets.
    movie.Place(depth, movie.Shape(DiscDrawing(n[0] * t, n[1] * t, n[2] * t,
                                               ParseRgb(rest, "--circle") & 0xFFFFFF)));
}

// "--movers N": N shapes (curved discs, translucent discs and squares with
// a gradient, in turn) placed over the frame, each circling its place by a
// step every frame; a load for measuring how fast the player draws.
void AddMovers(MovieBuilder& drawings, FramedMovie& movie, int firstDepth, int count) {
    const int32_t t = kTwipsPerPixel;
    const double pi = 3.14159265358979;
    ShapeDrawing glass = DiscDrawing(0, 0, 16 * t, 0x902060E0);
    glass.alpha = true;
    ShapeDrawing square = RectangleShape(-14 * t, -14 * t, 14 * t, 14 * t, 0);
    ShapeGradient gradient;
    gradient.type = 0x10;
    gradient.matrix.scaleX = gradient.matrix.scaleY = 28.0 * t / 32768.0;
    gradient.stops = {{0, 0xF0D020}, {255, 0x20A040}};
    square.gradient = {gradient};
    const uint16_t shapes[3] = {drawings.Shape(DiscDrawing(0, 0, 14 * t, 0xE04020)),
                                drawings.Shape(glass), drawings.Shape(square)};
    const int32_t width = movie.header.widthTwips, height = movie.header.heightTwips;
    // The columns number ceil(√(1.4·count)), at least 1, and the rows hold the rest. For example,
    // 10 movers give 4 columns and 3 rows.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * 1.4))));
    const int rows = (count + columns - 1) / columns;
    std::vector<std::pair<int32_t, int32_t>> centres;
    for (int i = 0; i < count; ++i) {
        // Each mover sits in the middle of its cell of the frame.
        int32_t x = static_cast<int32_t>((i % columns + 0.5) * width / columns);
        int32_t y = static_cast<int32_t>((i / columns + 0.5) * height / rows);
        centres.emplace_back(x, y);
        // Movers take the red disc, the translucent disc and the gradient square in turn.
        drawings.PlaceAt(firstDepth + i, shapes[i % 3], Translate(x, y));
    }
    const double reach = 24.0 * t;
    // Frame 1 keeps the places set above, so a one-frame movie has no moves.
    for (int frame = 2; frame <= movie.header.frameCount; ++frame) {
        TimelineBuilder step;
        for (int i = 0; i < count; ++i) {
            // Each mover goes round once every 60 frames, and mover i is i/7 of a turn ahead. Its
            // offset is 24 pixels from its centre.
            double angle = 2 * pi * ((frame - 1) / 60.0 + i / 7.0);
            step.Move(firstDepth + i,
                      Translate(centres[i].first + static_cast<int32_t>(reach * std::cos(angle)),
                                centres[i].second + static_cast<int32_t>(reach * std::sin(angle))));
        }
        movie.frameTags.emplace(frame, step.tags());
    }
}

void AddText(MovieBuilder& movie, int depth, const std::string& value) {
    std::string text;
    std::vector<int32_t> n = ParseNumbers(value, 3, text, "--text");
    if (text.empty()) throw UsageError("--text needs a text");
    std::string characters;
    // Characters are kept once each, in the order first seen, so "hello" gives the font "helo".
    for (char c : text)
        if (characters.find(c) == std::string::npos) characters += c;
    uint16_t font = movie.Font(characters);
    const int32_t t = kTwipsPerPixel;
    movie.Place(depth, movie.Text(font, text, n[0] * t, n[1] * t, n[2] * t, 0xFF000000));
}

void AddPicture(MovieBuilder& movie, int depth, const std::string& value) {
    std::string rest;
    std::vector<int32_t> box = ParseNumbers(value, 4, rest, "--picture");
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) throw UsageError("--picture needs X,Y,W,H:RRGGBB:RRGGBB");
    uint32_t a = ParseRgb(rest.substr(0, colon), "--picture");
    uint32_t b = ParseRgb(rest.substr(colon + 1), "--picture");
    const int32_t t = kTwipsPerPixel;
    ShapeDrawing shape =
        RectangleShape(box[0] * t, box[1] * t, (box[0] + box[2]) * t, (box[1] + box[3]) * t, 0);
    // The pixels are a, b / b, a, which makes a two by two checkerboard.
    shape.bitmap = movie.Bitmap(2, 2, {a, b, b, a}, false);
    shape.bitmapType = 0x43;  // clipped, sharp
    // Each bitmap pixel is stretched to half the box. For example, W = 100 gives 1000 twips, which
    // is 50 pixels.
    shape.bitmapMatrix.scaleX = box[2] * t / 2.0;
    shape.bitmapMatrix.scaleY = box[3] * t / 2.0;
    shape.bitmapMatrix.translateX = box[0] * t;
    shape.bitmapMatrix.translateY = box[1] * t;
    movie.Place(depth, movie.Shape(shape));
}

void AddMask(MovieBuilder& movie, int depth, const std::string& value) {
    std::string rest;
    // The added colon lets ParseNumbers end the fourth number. A colon in the user's value leaves
    // rest non-empty, so that value is rejected.
    std::vector<int32_t> box = ParseNumbers(value + ":", 4, rest, "--mask");
    if (!rest.empty()) throw UsageError("--mask needs X,Y,W,H, not \"" + value + "\"");
    const int32_t t = kTwipsPerPixel;
    Placement mask;
    mask.depth = depth;
    mask.character = movie.Shape(
        RectangleShape(box[0] * t, box[1] * t, (box[0] + box[2]) * t, (box[1] + box[3]) * t, 0));
    // clipDepth is depth + 1, so the mask covers only the drawing placed at the next depth.
    mask.clipDepth = static_cast<uint16_t>(depth + 1);
    movie.Place(mask);
}

int Run(int argc, char** argv) {
    FramedMovie movie;
    MovieBuilder drawings;
    int depth = 0;
    int movers = 0;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--compressed") {
            movie.header.compressed = true;
            continue;
        }
        // Every option below takes one value. An unknown option is reported before any missing
        // value.
        static const char* const kValueOptions[] = {
            "-o",           "--width", "--height",    "--rate",    "--frames", "--version",
            "--background", "--label", "--fscommand", "--actions", "--button", "--gradient",
            "--circle",     "--text",  "--picture",   "--mask",    "--tag",    "--movers"};
        bool known = false;
        for (const char* name : kValueOptions) known = known || option == name;
        if (!known) throw UsageError("unknown option " + option);
        if (i + 1 >= argc) throw UsageError(option + " needs a value");
        std::string value = argv[++i];
        std::string rest;
        if (option == "-o") {
            output = value;
        } else if (option == "--width") {
            // The width is given in pixels from 0 to 20000 and stored in twips.
            movie.header.widthTwips =
                static_cast<int32_t>(ParseInteger(value, 0, 20000, "--width")) * kTwipsPerPixel;
        } else if (option == "--height") {
            movie.header.heightTwips =
                static_cast<int32_t>(ParseInteger(value, 0, 20000, "--height")) * kTwipsPerPixel;
        } else if (option == "--rate") {
            movie.header.frameRate = ParseRate(value);
        } else if (option == "--frames") {
            // A frame count of 0 is allowed. Any label, fscommand or actions frame then fails the
            // checks after the loop.
            movie.header.frameCount =
                static_cast<uint16_t>(ParseInteger(value, 0, 65535, "--frames"));
        } else if (option == "--version") {
            movie.header.version = static_cast<uint8_t>(ParseInteger(value, 1, 255, "--version"));
        } else if (option == "--background") {
            movie.hasBackground = true;
            movie.background = ParseColor(value);
        } else if (option == "--label") {
            int frame = SplitFrame(value, rest, "--label");
            movie.labels[frame] = rest;
        } else if (option == "--fscommand") {
            int frame = SplitFrame(value, rest, "--fscommand");
            size_t colon = rest.find(':');
            std::string command = rest.substr(0, colon);
            std::string arguments = colon == std::string::npos ? "" : rest.substr(colon + 1);
            if (command.empty()) throw UsageError("--fscommand needs a command name");
            movie.fsCommands.emplace(frame, std::make_pair(command, arguments));
        } else if (option == "--actions") {
            int frame = SplitFrame(value, rest, "--actions");
            try {
                movie.actions.emplace(frame, AssembleActions(rest));
            } catch (const std::invalid_argument& error) {
                throw UsageError(std::string("--actions: ") + error.what());
            }
        } else if (option == "--button") {
            // Each drawing option takes the next depth, so drawings are stacked in command-line
            // order, with the first one lowest.
            AddButton(drawings, ++depth, value);
        } else if (option == "--gradient") {
            AddGradient(drawings, ++depth, value);
        } else if (option == "--circle") {
            AddCircle(drawings, ++depth, value);
        } else if (option == "--text") {
            AddText(drawings, ++depth, value);
        } else if (option == "--picture") {
            AddPicture(drawings, ++depth, value);
        } else if (option == "--mask") {
            AddMask(drawings, ++depth, value);
        } else if (option == "--movers") {
            // A later --movers replaces an earlier one.
            movers = static_cast<int>(ParseInteger(value, 1, 1000, "--movers"));
        } else if (option == "--tag") {
            size_t colon = value.find(':');
            if (colon == std::string::npos)
                throw UsageError("--tag needs CODE:HEXBYTES, not \"" + value + "\"");
            auto code =
                static_cast<uint16_t>(ParseInteger(value.substr(0, colon), 0, 1023, "--tag code"));
            std::vector<uint8_t> tag = EncodeTag(code, ParseHexBytes(value.substr(colon + 1)));
            // Raw tags are appended now, so they come before the drawings' tags, which are
            // appended after the loop.
            movie.extraTags.insert(movie.extraTags.end(), tag.begin(), tag.end());
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    // Frame checks wait until every option is read, because --frames may come after the options
    // that name frames.
    if (output.empty()) throw UsageError("missing -o OUT.swf");
    for (const auto& entry : movie.labels)
        if (entry.first > movie.header.frameCount)
            throw UsageError("--label frame " + std::to_string(entry.first) +
                             " is past the last frame");
    for (const auto& entry : movie.fsCommands)
        if (entry.first > movie.header.frameCount)
            throw UsageError("--fscommand frame " + std::to_string(entry.first) +
                             " is past the last frame");
    for (const auto& entry : movie.actions)
        if (entry.first > movie.header.frameCount)
            throw UsageError("--actions frame " + std::to_string(entry.first) +
                             " is past the last frame");

    // The movers take the depths above every other drawing.
    if (movers > 0) AddMovers(drawings, movie, depth + 1, movers);
    // Buttons and drawings are defined and placed before the first frame,
    // so every frame shows them.
    const std::vector<uint8_t> buttonTags = drawings.Tags();
    movie.extraTags.insert(movie.extraTags.end(), buttonTags.begin(), buttonTags.end());
    std::vector<uint8_t> bytes = WriteFramedMovie(movie);
    FILE* file = std::fopen(output.c_str(), "wb");
    bool written =
        file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failed close also counts as a failed write, since buffered bytes may not have reached the
    // file.
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) {
        // Removes whatever part of the file was written.
        std::remove(output.c_str());
        fprintf(stderr, "make-test-movie: cannot write \"%s\"\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // A UsageError, or any other std::exception from building the movie, is printed with the
        // tool's name and exits with 1.
        return Run(argc, argv);
    } catch (const std::exception& error) {
        fprintf(stderr, "make-test-movie: %s\n", error.what());
        return 1;
    }
}
