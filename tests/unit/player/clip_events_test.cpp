// Clip events: the clip action records of a placement run on the placed
// sprite (load once, enter frame every tick before the frame's actions,
// unload on removal, mouse and key events from the host's input), in the
// 16-bit records of version 5 and the 32-bit ones after; handler functions
// scripts set (onEnterFrame, onMouseDown) and key listeners run too.
#include <gtest/gtest.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

// These are bit masks for the clip event records. kKeyPress lies above the low 16 bits, so it can
// be used only with the wide records of version 6 and later, which is the version every key-press
// case uses.
constexpr uint32_t kLoad = 0x1, kEnterFrame = 0x2, kUnload = 0x4, kMouseMove = 0x8,
                   kMouseDown = 0x10, kMouseUp = 0x20, kKeyDown = 0x40, kKeyUp = 0x80,
                   kKeyPress = 0x20000;

// A movie whose first frame places a two-frame sprite named "box" (each of
// its frames traces "frame N") with the records; a second main frame,
// when `removeLater`, removes it.
std::vector<uint8_t> ClipMovie(const std::vector<ClipEventActions>& records, int version,
                               bool removeLater = false) {
    MovieHeader header;
    // wideEvents is set from the version so that each record's event field has the width that
    // version reads.
    header.version = static_cast<uint8_t>(version);
    MovieBuilder movie(header);
    TimelineBuilder sprite;
    sprite.Actions("push 'frame 1'; trace").ShowFrame();
    sprite.Actions("push 'frame 2'; trace").ShowFrame();
    Placement place;
    place.depth = 1;
    place.character = movie.Sprite(sprite);
    place.name = "box";
    place.clipActions = records;
    place.wideEvents = version >= 6;
    movie.Place(place).ShowFrame();
    // The removing frame also stops the root. Without the stop, the root would loop back to frame
    // 1 and place "box" again.
    if (removeLater) movie.Remove(1).Actions("stop").ShowFrame();
    return movie.Bytes();
}

// At load, the load handler runs before the sprite's first frame actions, with no enter frame yet.
// Each of the three ticks then runs enter frame before the frame the sprite moves to, and the
// sprite alternates 2, 1, 2. The handler increments "n" on the clip, so /box:n reaches 3 while the
// root's "n" stays unset.
TEST(ClipEventsTest, LoadOnceThenEnterFrameBeforeEachFrame) {
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(
            ClipMovie({{kLoad, 0, "push 'load'; trace"},
                       {kEnterFrame, 0,
                        "push 'enter'; trace; push 'n', 'n'; getVariable; push 1; add; "
                        "setVariable"}},
                      version)));
        EXPECT_EQ((std::vector<std::string>{"load", "frame 1"}), fixture.recorded().traces);
        fixture.recorded().traces.clear();
        for (int tick = 0; tick < 3; ++tick) AdvanceFrame(fixture.get());
        EXPECT_EQ(
            (std::vector<std::string>{"enter", "frame 2", "enter", "frame 1", "enter", "frame 2"}),
            fixture.recorded().traces);
        // The actions ran on the clip: its own variable counted the ticks.
        EXPECT_EQ("3", fixture.Var("/box:n"));
        EXPECT_EQ("<missing>", fixture.Var("n"));
    }
}

// The unload handler writes through the "_root." path, which is why the root's variable "gone" is
// set. After the root has stopped, a further tick adds no traces.
TEST(ClipEventsTest, UnloadRunsWhenTheClipIsRemoved) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ClipMovie(
        {{kUnload, 0, "push 'unload'; trace; push '_root.gone', 'yes'; setVariable"}}, 6, true)));
    EXPECT_EQ((std::vector<std::string>{"frame 1"}), fixture.recorded().traces);
    // The clip, newer than the root, enters its frame 2 before the root's
    // frame removes it; it stays until its unload handler has run.
    AdvanceFrame(fixture.get());
    EXPECT_EQ((std::vector<std::string>{"frame 1", "frame 2", "unload"}),
              fixture.recorded().traces);
    EXPECT_EQ("yes", fixture.Var("gone"));
    EXPECT_EQ("<missing>", fixture.Var("box"));
    AdvanceFrame(fixture.get());
    EXPECT_EQ(3u, fixture.recorded().traces.size());
}

// Every input is sent in order to one fixture per case. An input is recorded as fired when the
// record's trace appears during it. Key down fires for every press and key up for every release. A
// key press record fires only for the key code in its key byte: 1 matches the Left press, and 'a'
// matches the typed character.
TEST(ClipEventsTest, MouseAndKeyEventsRunTheirRecords) {
    struct Input {
        const char* name;
        void (*send)(Player*);
    };
    const Input inputs[] = {
        {"move", [](Player* p) { MouseMove(p, 100, 100); }},
        {"down", [](Player* p) { MouseDown(p, 100, 100); }},
        {"up", [](Player* p) { MouseUp(p, 100, 100); }},
        {"press A", [](Player* p) { PressKey(p, 65); }},
        {"release A", [](Player* p) { ReleaseKey(p, 65); }},
        {"press Left", [](Player* p) { PressKey(p, 37); }},
        {"type a", [](Player* p) { TypeCharacter(p, 'a'); }},
    };
    const struct {
        const char* name;
        uint32_t events;
        uint8_t key;
        std::vector<std::string> fired;
    } cases[] = {
        {"mouse move", kMouseMove, 0, {"move"}},
        {"mouse down", kMouseDown, 0, {"down"}},
        {"mouse up", kMouseUp, 0, {"up"}},
        {"key down", kKeyDown, 0, {"press A", "press Left"}},
        {"key up", kKeyUp, 0, {"release A"}},
        {"key press of Left", kKeyPress, 1, {"press Left"}},
        {"key press of a", kKeyPress, 'a', {"type a"}},
        {"mouse down and up", kMouseDown | kMouseUp, 0, {"down", "up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(ClipMovie({{c.events, c.key, "push 'hit'; trace"}}, 6)));
        std::vector<std::string> fired;
        for (const Input& input : inputs) {
            fixture.recorded().traces.clear();
            input.send(fixture.get());
            if (!fixture.recorded().traces.empty()) fired.push_back(input.name);
        }
        EXPECT_EQ(c.fired, fired);
    }
}

// Only the first 64 of the 100 load records run. The extra trace is the sprite's own "frame 1".
TEST(ClipEventsTest, RecordsBeyondTheBoundAreIgnored) {
    std::vector<ClipEventActions> records(100, ClipEventActions{kLoad, 0, "push 'x'; trace"});
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ClipMovie(records, 6)));
    EXPECT_EQ(64u + 1, fixture.recorded().traces.size());  // and the sprite's "frame 1"
}

// The tag body is written by hand so that a record's declared action size can exceed what the tag
// actually holds.
TEST(ClipEventsTest, RecordsThatDoNotFitAreDropped) {
    // PlaceObject2 (or PlaceObject3) of a sprite with two load records; the
    // second's size may claim more than the tag holds.
    const std::vector<uint8_t> load = AssembleActions("push 'load'; trace");
    const struct {
        const char* name;
        uint16_t code;
        bool overrun;
        std::vector<std::string> traces;
    } cases[] = {
        {"both fit", 26, false, {"load", "load", "frame 1"}},
        {"the second runs past the tag", 26, true, {"load", "frame 1"}},
        {"PlaceObject3", 70, false, {"load", "load", "frame 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieBuilder movie;
        TimelineBuilder sprite;
        sprite.Actions("push 'frame 1'; trace").ShowFrame();
        uint16_t id = movie.Sprite(sprite);
        // The PlaceObject3 form (code 70) has a second flags byte after the first. It is left at
        // zero here.
        std::vector<uint8_t> body = {0x82};  // a character and clip actions
        if (c.code == 70) body.push_back(0);
        // The lambda appends a value as four little-endian bytes. For example, 1000 is written as
        // E8 03 00 00.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        body.insert(body.end(), {1, 0, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0,
                                 0});  // depth, character, reserved
        // This field is the union of all event masks in the records. It comes before the first
        // record.
        u32(kLoad);                    // every record's events
        for (bool second : {false, true}) {
            u32(kLoad);
            // In the overrun case, the second record claims 1000 bytes of actions. Only the first
            // record's load survives, and the sprite's frame still runs.
            u32(second && c.overrun ? 1000 : static_cast<uint32_t>(load.size()));
            body.insert(body.end(), load.begin(), load.end());
        }
        // A zero event mask ends the record list.
        u32(0);
        movie.RawTag(c.code, body).ShowFrame();
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(movie.Bytes()));
        EXPECT_EQ(c.traces, fixture.recorded().traces);
    }
}

// The probe clones "box" as "copy" at depth 5. The copy runs its own load handler, which shows
// that the clip action records were duplicated with it.
TEST(ClipEventsTest, DuplicatesKeepTheRecords) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ClipMovie({{kLoad, 0, "push 'load'; trace"}}, 6)));
    fixture.recorded().traces.clear();
    MovieBuilder probe;
    probe.Actions("push '_level0.box', 'copy', 5; cloneSprite").ShowFrame();
    ASSERT_TRUE(fixture.Load(probe.Bytes(), 1));
    EXPECT_EQ((std::vector<std::string>{"load", "frame 1"}), fixture.recorded().traces);
}

// Traces are cleared after load, so only what the sent input triggers is compared. Each script
// defines a function with defineFunction and stores it through setVariable or setMember.
TEST(ClipEventsTest, HandlerFunctionsAndListeners) {
    const struct {
        const char* name;
        const char* actions;
        void (*send)(Player*);
        std::vector<std::string> traces;
    } cases[] = {
        {"onEnterFrame of the main timeline",
         "push 'onEnterFrame'; defineFunction '', end; push 'tick'; trace; end: setVariable",
         [](Player* p) {
             AdvanceFrame(p);
             AdvanceFrame(p);
         },
         {"tick", "tick"}},
        {"onMouseDown with this as the clip",
         "push 'onMouseDown'; defineFunction '', end; push 'this'; getVariable; trace; end: "
         "setVariable",
         [](Player* p) { MouseDown(p, 0, 0); },
         {"_level0"}},
        {"key listeners",
         "push 0; initObject; storeRegister 1; push 'onKeyDown'; defineFunction '', end; "
         "push 'key ', 0, 'Key'; getVariable; push 'getCode'; callMethod; add2; trace; end: "
         "setMember; push r:1, 1, 'Key'; getVariable; push 'addListener'; callMethod; pop",
         [](Player* p) {
             // A press and a release of key 39 give one trace, because only onKeyDown is defined.
             // Key.getCode returns the pressed code, which is appended after "key ".
             PressKey(p, 39);
             ReleaseKey(p, 39);
         },
         {"key 39"}},
        {"mouse listeners",
         "push 0; initObject; storeRegister 1; push 'onMouseUp'; defineFunction '', end; "
         "push 'up'; trace; end: setMember; "
         "push r:1, 1, 'Mouse'; getVariable; push 'addListener'; callMethod; pop",
         [](Player* p) {
             // A press followed by a release traces once, because the listener defines only
             // onMouseUp.
             MouseDown(p, 0, 0);
             MouseUp(p, 0, 0);
         },
         {"up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(ScriptMovie(c.actions)));
        fixture.recorded().traces.clear();
        c.send(fixture.get());
        EXPECT_EQ(c.traces, fixture.recorded().traces);
    }
}

}  // namespace
}  // namespace kelpo::player::testing
