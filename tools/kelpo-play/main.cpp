// kelpo-play: plays a movie without a window. It runs the movie for a
// number of frames, gives it scripted input after each frame and prints
// what the movie traces, one line per trace, on standard output: a way to
// test a movie's logic, and the runner of the player's conformance movies.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "player/core/player.h"
#include "tools/kelpo-play/png_output.h"
#include "tools/kelpo-play/scripted_input.h"

namespace {

using namespace kelpo;

// Printed on standard output for --help, and on standard error after an unknown option or when the
// movie or --frames is missing.
const char kUsage[] =
    "usage: kelpo-play MOVIE --frames N [--input EVENTS.json] [--png OUT.png]\n"
    "                  [--script-timeout SECONDS]\n"
    "Plays MOVIE for N frames without a window and prints its trace output.\n"
    "  --frames N      frames to run (the first frame counts as one)\n"
    "  --input FILE    scripted input: a JSON list of events, delivered after\n"
    "                  each frame up to the next {\"type\": \"Wait\"}\n"
    "  --png FILE      write the last frame as a PNG picture (Windows build)\n"
    "  --script-timeout SECONDS\n"
    "                  how long a script may run before it is stopped (the\n"
    "                  movie's ScriptLimits, else 15); the movie's actions then\n"
    "                  stop, and its frames go on\n"
    "The run ends early when the movie sends the FSCommand \"quit\".\n";

struct Options {
    std::string movie, input, png;
    // -1 lets ParseOptions see that --frames was never given, since ParseFrames only accepts
    // values of 0 or more.
    long frames = -1;
    double scriptTimeout = 0;  // 0: the movie's
};

// A load asked for by OnGetUrl and run by RunPendingLoads; an empty url means that level is
// unloaded instead.
struct PendingLoad {
    int level;
    std::string url;
};

// State the host callbacks share with main, reached through the void* user pointer that main sets
// to this object.
struct Session {
    std::string folder;  // the movie's folder, where relative addresses start
    bool quit = false;
    std::deque<PendingLoad> loads;
    // Set right after NewPlayer returns, so OnScriptTimeout can ask the player for its current
    // limit.
    player::Player* player = nullptr;
};

// Reads the whole file; an empty file gives true with no bytes, and errno is left for the caller's
// strerror message.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Keeps the trailing separator so PathOfUrl can append a name directly: "movies/a.swf" gives
// "movies/", and "a.swf" gives "", which resolves against the current directory.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A carriage return inside a trace breaks the line, as in the original's trace log.
void OnTrace(void*, const std::string& text) {
    // Every '\r' becomes a newline and each trace then ends with one more, so "a\rb" prints the
    // two lines "a" and "b".
    for (char c : text) std::fputc(c == '\r' ? '\n' : c, stdout);
    std::fputc('\n', stdout);
}

// Nobody to ask: a script past its time stops, said on standard error.
bool OnScriptTimeout(void* user, double) {
    // The limit comes from the player, so the message shows the limit in force, whether
    // --script-timeout set it or the movie did.
    double limit = player::ScriptTimeLimit(static_cast<Session*>(user)->player);
    std::fprintf(stderr, "kelpo-play: a script ran longer than %g second%s and was stopped\n",
                 limit, limit == 1 ? "" : "s");
    return true;
}

void OnFsCommand(void* user, const std::string& command, const std::string&) {
    // Only "quit" is acted on; main's frame loop checks the flag before each further frame, so no
    // frame after the current one runs.
    if (command == "quit") static_cast<Session*>(user)->quit = true;
}

// "_levelN" loads wait until the frame's scripts have finished, as in the control.
void OnGetUrl(void* user, const std::string& url, const std::string& target) {
    // "_level" with no number, and targets such as "_root" or "_blank", are ignored.
    if (target.compare(0, 6, "_level") != 0 || target.size() == 6) return;
    char* end = nullptr;
    // The rest must parse completely as base 10 and fall within 0..65535: "_level2" queues level
    // 2, while "_level2x" and "_level-1" are dropped.
    long level = std::strtol(target.c_str() + 6, &end, 10);
    if (*end == '\0' && level >= 0 && level < 65536)
        static_cast<Session*>(user)->loads.push_back({static_cast<int>(level), url});
}

// A relative address is a file beside the movie; "file:///" addresses are paths.
std::string PathOfUrl(const Session& session, const std::string& url) {
    if (url.compare(0, 8, "file:///") == 0) return url.substr(8);
    if (url.compare(0, 7, "file://") == 0) return url.substr(7);
    // A leading '/' or a drive colon in the second place, as in "C:\m.swf", is an absolute path
    // and is kept unchanged.
    if (!url.empty() && (url[0] == '/' || (url.size() > 1 && url[1] == ':'))) return url;
    return session.folder + url;
}

void RunPendingLoads(player::Player* player, Session& session) {
    // Loads that loaded movies ask for are taken too, a bounded number.
    for (int taken = 0; !session.loads.empty() && taken < 64; ++taken) {
        PendingLoad load = session.loads.front();
        session.loads.pop_front();
        if (load.url.empty()) {
            player::UnloadLevel(player, load.level);
            continue;
        }
        std::vector<uint8_t> bytes;
        // A file that cannot be read is skipped without a message, and LoadMovieBytes's result is
        // not checked.
        if (ReadFile(PathOfUrl(session, load.url), bytes))
            player::LoadMovieBytes(player, load.level, bytes.data(), bytes.size());
    }
}

// "10" is accepted; "", "10x", "-1" and values past long's range (ERANGE) are not. 0 is allowed
// and runs nothing.
bool ParseFrames(const char* text, long& frames) {
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (errno || end == text || *end != '\0' || n < 0) return false;
    frames = n;
    return true;
}

bool ParseSeconds(const char* text, double& seconds) {
    errno = 0;
    char* end = nullptr;
    double n = std::strtod(text, &end);
    // !(n > 0) also rejects NaN, and the 1e6 bound rejects "inf", which strtod reads without
    // setting errno.
    if (errno || end == text || *end != '\0' || !(n > 0) || n > 1e6) return false;
    seconds = n;
    return true;
}

// Returns 0 to go on, else the exit status (after printing why).
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Consumes the next argument by advancing i, so the loop does not see it again; it gives
        // null, after a message, when the option is last.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kelpo-play: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // -1 marks help as shown; main turns it into exit status 0.
            return -1;
        } else if (arg == "--frames") {
            const char* text = value("--frames");
            if (!text) return 2;
            if (!ParseFrames(text, options.frames)) {
                std::fprintf(stderr, "kelpo-play: --frames needs a whole number, not \"%s\"\n",
                             text);
                return 2;
            }
        } else if (arg == "--input") {
            const char* text = value("--input");
            if (!text) return 2;
            options.input = text;
        } else if (arg == "--script-timeout") {
            const char* text = value("--script-timeout");
            if (!text) return 2;
            if (!ParseSeconds(text, options.scriptTimeout)) {
                std::fprintf(stderr,
                             "kelpo-play: --script-timeout needs a number of seconds above 0, "
                             "not \"%s\"\n",
                             text);
                return 2;
            }
        } else if (arg == "--png") {
            const char* text = value("--png");
            if (!text) return 2;
            options.png = text;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "kelpo-play: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (options.movie.empty()) {
            options.movie = arg;
        } else {
            std::fprintf(stderr, "kelpo-play: one movie at a time (\"%s\" is extra)\n",
                         arg.c_str());
            return 2;
        }
    }
    if (options.movie.empty() || options.frames < 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // line ends as on every system
#endif
    Options options;
    if (int status = ParseOptions(argc, argv, options)) return status < 0 ? 0 : status;

    std::vector<uint8_t> movie;
    if (!ReadFile(options.movie, movie)) {
        // strerror falls back to ENOENT's message when the failed read left errno at 0.
        std::fprintf(stderr, "kelpo-play: %s: %s\n", options.movie.c_str(),
                     std::strerror(errno ? errno : ENOENT));
        return 1;
    }
    player::MovieInfo info;
    // Only the header is checked here, before a player exists; a movie that passes can still fail
    // in LoadMovieBytes below.
    if (!player::ReadMovieInfo(movie.data(), movie.size(), info)) {
        std::fprintf(stderr, "kelpo-play: %s: not a Flash movie\n", options.movie.c_str());
        return 1;
    }
    std::vector<play::InputBatch> input;
    if (!options.input.empty()) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ReadFile(options.input, bytes)) {
            std::fprintf(stderr, "kelpo-play: %s: %s\n", options.input.c_str(),
                         std::strerror(errno ? errno : ENOENT));
            return 1;
        }
        // Input is parsed before any player is made, so a bad events file exits with 1 before
        // anything runs or traces.
        if (!play::ParseScriptedInput(std::string(bytes.begin(), bytes.end()), input, error)) {
            std::fprintf(stderr, "kelpo-play: %s: %s\n", options.input.c_str(), error.c_str());
            return 1;
        }
    }

    Session session;
    session.folder = FolderOf(options.movie);
    player::PlayerHost host;
    host.user = &session;
    host.trace = OnTrace;
    host.fsCommand = OnFsCommand;
    host.getUrl = OnGetUrl;
    host.scriptTimeout = OnScriptTimeout;
    player::Player* player = player::NewPlayer(host);
    session.player = player;
    // 0 keeps the movie's own ScriptLimits, as the usage text says.
    player::SetScriptTimeLimit(player, options.scriptTimeout);
    int status = 0;
    // With --frames 0 nothing is loaded, so nothing runs or traces, and --png then reports that
    // there is no movie.
    if (options.frames > 0 && !player::LoadMovieBytes(player, 0, movie.data(), movie.size())) {
        std::fprintf(stderr, "kelpo-play: %s: the movie could not be read\n",
                     options.movie.c_str());
        status = 1;
    }
    // Loading shows frame 0, so N frames take N-1 AdvanceFrame calls. Each frame advances, runs
    // queued loads, then delivers input batch number frame. With --frames 3 and batches [b0, b1]:
    // frame 0 gets loads and b0, frame 1 an advance, loads and b1, frame 2 an advance and loads.
    for (long frame = 0; status == 0 && frame < options.frames && !session.quit; ++frame) {
        if (frame > 0) player::AdvanceFrame(player);
        RunPendingLoads(player, session);
        if (static_cast<size_t>(frame) < input.size())
            play::DeliverInput(player, input[static_cast<size_t>(frame)]);
    }
    // Traces are flushed before WritePng can write to standard error.
    std::fflush(stdout);
    // The picture is written only after a run without a load failure, and WritePng's result
    // becomes the exit status.
    if (status == 0 && !options.png.empty()) status = play::WritePng(player, options.png);
    player::FreePlayer(player);
    return status;
}
