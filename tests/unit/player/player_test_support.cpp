// Recording host and sink for the player core's tests.
#include "tests/unit/player/player_test_support.h"

#include <algorithm>
#include <cstdio>

namespace kelpo::player::testing {

// Each callback gets this object back through user; the sink holds this address, so the
// RecordingSink must stay in place while the player draws into it.
RecordingSink::RecordingSink() {
    sink.user = this;
    sink.clear = [](void* user, uint32_t argb) {
        static_cast<RecordingSink*>(user)->clears.push_back(argb);
    };
    sink.fillPath = [](void* user, const PathSegment* segments, size_t count, const Paint& paint) {
        char text[32];
        // %08X gives the eight-digit AARRGGBB text the tests compare, such as "fill FFFF0000".
        std::snprintf(text, sizeof text, "fill %08X", static_cast<unsigned>(paint.argb));
        static_cast<RecordingSink*>(user)->events.push_back(text);
        // The segments are copied into the record along with the whole paint, so they can be read
        // after the call.
        static_cast<RecordingSink*>(user)->paths.push_back(
            DrawnPath{true, std::vector<PathSegment>(segments, segments + count), paint.argb, 0,
                      paint, Stroke()});
    };
    sink.strokePath = [](void* user, const PathSegment* segments, size_t count,
                         const Stroke& stroke) {
        // A line fill is kept as the path's paint (the pointer lives only
        // for the call).
        Paint paint;
        paint.argb = stroke.argb;
        if (stroke.fill) paint = *stroke.fill;
        Stroke kept = stroke;
        kept.fill = nullptr;
        static_cast<RecordingSink*>(user)->events.push_back("stroke");
        static_cast<RecordingSink*>(user)->paths.push_back(
            DrawnPath{false, std::vector<PathSegment>(segments, segments + count), stroke.argb,
                      stroke.width, paint, kept});
    };
    sink.pushClip = [](void* user, const ClipPath* paths, size_t count) {
        auto* self = static_cast<RecordingSink*>(user);
        // One event for each push, carrying the path count, while the segments of every path go to
        // clipPaths in order.
        self->events.push_back("push " + std::to_string(count));
        for (size_t i = 0; i < count; ++i)
            self->clipPaths.emplace_back(paths[i].segments, paths[i].segments + paths[i].count);
    };
    sink.popClip = [](void* user) { static_cast<RecordingSink*>(user)->events.push_back("pop"); };
    sink.drawText = [](void* user, const DeviceText& text) {
        static_cast<RecordingSink*>(user)->events.push_back("text");
        static_cast<RecordingSink*>(user)->texts.push_back(text);
    };
}

// recorded_ is declared before player_, so it is built before NewPlayer receives its address as
// host.user; the heap object keeps that address fixed.
PlayerFixture::PlayerFixture() : recorded_(std::make_unique<Recorded>()) {
    PlayerHost host;
    host.user = recorded_.get();
    host.fsCommand = [](void* user, const std::string& command, const std::string& arguments) {
        static_cast<Recorded*>(user)->fsCommands.emplace_back(command, arguments);
    };
    host.trace = [](void* user, const std::string& text) {
        static_cast<Recorded*>(user)->traces.push_back(text);
    };
    host.invalidate = [](void* user) { ++static_cast<Recorded*>(user)->invalidations; };
    host.getUrl = [](void* user, const std::string& url, const std::string& target) {
        static_cast<Recorded*>(user)->urls.emplace_back(url, target);
    };
    player_ = NewPlayer(host);
}

// The only release of player_; copying is deleted so this runs once for each player.
PlayerFixture::~PlayerFixture() { FreePlayer(player_); }

bool PlayerFixture::Load(const std::vector<uint8_t>& bytes, int level) {
    return LoadMovieBytes(player_, level, bytes.data(), bytes.size());
}

std::string PlayerFixture::Var(const std::string& name) {
    std::string value;
    // A failed lookup reads as "<missing>", so it differs from an empty value.
    return GetVariable(player_, name, value) ? value : "<missing>";
}

std::vector<uint8_t> ScriptMovie(const std::string& actions, int version) {
    movies::MovieHeader header;
    header.version = static_cast<uint8_t>(version);
    movies::MovieBuilder movie(header);
    movie.Actions(actions).ShowFrame();
    return movie.Bytes();
}

std::vector<std::string> RunTraces(const std::string& actions, int version) {
    PlayerFixture fixture;
    // The load result goes unchecked; the frame's actions run during the load, so the traces are
    // present once it returns.
    fixture.Load(ScriptMovie(actions, version));
    return fixture.recorded().traces;
}

Bounds PathBounds(const DrawnPath& path) {
    // Starts inverted so the first end point sets every edge; an empty path returns this inverted
    // box, and curve control points are never counted.
    Bounds b{1e9, 1e9, -1e9, -1e9, false};
    for (const PathSegment& s : path.segments) {
        b.xMin = std::min(b.xMin, s.to.x);
        b.yMin = std::min(b.yMin, s.to.y);
        b.xMax = std::max(b.xMax, s.to.x);
        b.yMax = std::max(b.yMax, s.to.y);
    }
    return b;
}

}  // namespace kelpo::player::testing
