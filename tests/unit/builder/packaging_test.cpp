// End to end under Windows: kelpo-build packages a small project into a copy
// of a template program, and the output is read back the way the projector
// reads itself: resources through LoadLibraryEx as a data file, the
// additional files through GetAdditionalFile. Failed builds leave nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "host/data/additional_files.h"
#include "host/data/byte_buffers.h"
#include "host/data/id_resource.h"
#include "host/data/movie_list.h"
#include "host/data/packed_container.h"
#include "host/data/settings_stream.h"
#include "host/data/shape_masks.h"
#include "host/data/stored_menu.h"
#include "platform/files.h"
#include "tools/movie-writer/movie_file.h"
#include "tests/unit/builder/builder_test_support.h"
#include "tools/kelpo-build/script_images.h"

using namespace kelpo::movies;

namespace kelpo::test {
namespace {

// Finds the folder of the running test program, where kelpo-build.exe and the template program are
// looked up. A length of zero or of MAX_PATH means the call failed or the path was cut, and both
// give an empty string.
std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : FolderOfPath(path);
}

// Result of one builder run. exitCode keeps its initial value when the error file cannot be opened
// or the process cannot be started, and the tests accept only 0 or 1.
struct BuildRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string errors;  // standard error
};

// Runs kelpo-build with `arguments`, standard error captured in a file.
BuildRun RunBuilder(const std::string& arguments, const std::string& errorFile) {
    BuildRun run;
    // The error file handle is created inheritable, and CreateProcessA is called with handle
    // inheritance on, so the child writes its standard error straight into the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE errors = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errors == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errors;
    // The builder path is quoted so that a folder with spaces stays one argument. `arguments` is
    // appended as given, so callers quote their own paths with Quoted.
    std::string commandLine = "\"" + ProgramFolder() + "kelpo-build.exe\" " + arguments;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line buffer, so it gets the string's own writable
    // storage rather than c_str().
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        // Waits with no timeout, so a hanging builder hangs the test. The exit code is read only
        // after the process has ended.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Our handle is closed before the file is read back, and the text is read whatever happened
    // above. If the process never ran, errors holds whatever the file holds.
    CloseHandle(errors);
    std::vector<uint8_t> text;
    ReadWholeFile(errorFile, text);
    run.errors.assign(text.begin(), text.end());
    return run;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The resources of a built executable, loaded as a data file.
class PackagedResources {
public:
    // LOAD_LIBRARY_AS_DATAFILE maps the image for resource lookup only, without running its code.
    // A failed load leaves module_ null, which loaded() reports.
    explicit PackagedResources(const std::string& path)
        : module_(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~PackagedResources() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    PackagedResources(const PackagedResources&) = delete;
    PackagedResources& operator=(const PackagedResources&) = delete;

    bool loaded() const { return module_ != nullptr; }
    // FindResourceA takes the name before the type, the reverse of this method's parameters.
    bool Has(const char* type, const char* name) const {
        return FindResourceA(module_, name, type) != nullptr;
    }

    // Copies the bytes into a vector because LockResource points into the mapped module, which the
    // destructor frees. The identity test relies on this: it reads CS inside a scope and compares
    // the bytes after the module is gone.
    std::vector<uint8_t> Raw(const char* type, const char* name) const {
        HRSRC found = FindResourceA(module_, name, type);
        if (found == nullptr) {
            // This failure is not fatal. The caller gets an empty vector and the test carries on,
            // so later comparisons fail as well instead of the test stopping here.
            ADD_FAILURE() << "no resource " << type << "/" << name;
            return {};
        }
        HGLOBAL loaded = LoadResource(module_, found);
        auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
        return std::vector<uint8_t>(bytes, bytes + SizeofResource(module_, found));
    }

    // For resources that are stored packed. A failed unpack is reported with the type and name,
    // and the caller gets whatever UnpackContainer left in bytes.
    std::vector<uint8_t> Unpacked(const char* type, const char* name) const {
        std::vector<uint8_t> packed = Raw(type, name), bytes;
        EXPECT_TRUE(UnpackContainer(packed.data(), packed.size(), bytes)) << type << "/" << name;
        return bytes;
    }

private:
    HMODULE module_;
};

class PackagingTest : public ProjectFolderTest {
protected:
    // Creates every input the Project text names. These are two movies with an FSCommand at frame
    // 1 (intro.swf uncompressed, main.swf with the compressed flag set after the first write), a
    // source script and a precompiled one, a mask, a two-image icon, a picture, a help file, a
    // player, a support file and a two-level additional files tree.
    void SetUp() override {
        ProjectFolderTest::SetUp();
        FramedMovie movie;
        movie.header.frameCount = 2;
        movie.fsCommands.emplace(1, std::make_pair("Kelpo_Run", "INITIALIZE"));
        WriteFile("movies/intro.swf", WriteFramedMovie(movie));
        movie.header.compressed = true;
        WriteFile("main.swf", WriteFramedMovie(movie));
        WriteFile("init.kls", "var count = 2; trace('ready ' + count);");
        WriteFile("hook.kls", "trace('installed');");
        std::vector<uint8_t> image;
        std::string message;
        // hook.kls is compiled here so that the project can name hook.klc, and the build then
        // takes one script from source and one as a ready image. ASSERT in SetUp ends the test if
        // compiling fails.
        ASSERT_TRUE(build::CompileScriptFile(folder + "hook.kls", image, message)) << message;
        WriteFile("hook.klc", image);
        WriteFile("round.msk", "MASKBITS");
        // The icon has two images. Under group 128 they are expected as RT_ICON 12800 and 12801,
        // and the first test checks the second one.
        WriteFile("app.ico", MakeIcoFile({40, 60}));
        WriteFile("about.bmp", "BMABOUT");
        WriteFile("help.chm", "HELP");
        WriteFile("player.ocx", "PLAYER");
        WriteFile("support/urlmon.dll", "URLMON");
        WriteFile("extra/readme.txt", "read me");
        WriteFile("extra/docs/guide.txt", "the guide");
    }

    // Only the width depends on the argument, so projects built with 640 and 641 differ in exactly
    // one setting. The support entry is keyed "URLMON.DLL" and lands in slot $3.
    std::string Project(int width) const {
        return R"({
            "version": {"productName": "Harbour Tour", "version": "1.0"},
            "appearance": {"windowShape": "mask", "maskName": "round", "borderStyle": 16},
            "sizeAndPos": {"windowSize": "custom", "width": )" +
               std::to_string(width) + R"(, "height": 480},
            "misc": {"flags": ["useHelpFile"], "helpFile": "help.chm"},
            "movies": {"files": ["movies/intro.swf", "main.swf"]},
            "scripts": {"Initialize": "init.kls", "AfterInstall": "hook.klc"},
            "menus": {"Tray": [{"name": "quit", "caption": "Quit", "default": true},
                               {"name": "more", "caption": "More", "items": [{"name": "a", "caption": "A"}]}]},
            "masks": {"round": "round.msk"},
            "icons": {"128": "app.ico"},
            "aboutPicture": "about.bmp",
            "player": "player.ocx",
            "support": {"URLMON.DLL": "support/urlmon.dll"},
            "registry": "Harbour/Tour",
            "additionalFiles": "extra"
        })";
    }

    // Each call rewrites project.json and errors.txt in the scratch folder, so a later Build
    // replaces the text of an earlier one.
    BuildRun Build(const std::string& projectText, const std::string& output) {
        WriteFile("project.json", projectText);
        return RunBuilder(Quoted(folder + "project.json") + " -o " + Quoted(output) +
                              " --template " +
                              Quoted(ProgramFolder() + "builder_template_program.exe"),
                          folder + "errors.txt");
    }

    // Names in the scratch folder's top level other than the inputs.
    std::vector<std::string> LeftoverFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            // Only names containing ".tmp" or ".exe" are collected. No input is named so, so after
            // a failed build any hit is a temporary or output file the builder left behind.
            if (name.find(".tmp") != std::string::npos || name.find(".exe") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }
};

// Builds the full project and reads back each store the way the projector does. Any text on
// standard error fails the test, even when the exit code is 0.
TEST_F(PackagingTest, EveryStoreIsReadBackFromTheBuiltExecutable) {
    std::string output = folder + "tour.exe";
    BuildRun run = Build(Project(640), output);
    ASSERT_EQ(0u, run.exitCode) << run.errors;
    EXPECT_EQ("", run.errors);
    PackagedResources exe(output);
    ASSERT_TRUE(exe.loaded());

    // Settings: the stream reads back to what the project gave.
    std::vector<uint8_t> stream = exe.Unpacked("QANTOR", "ST");
    ProjectSettings settings = EmptyProjectSettings();
    ByteReader reader = MakeByteReader(stream);
    // Extracted files go into their own instance folder, so they cannot be confused with the
    // inputs in the scratch folder.
    std::string instance = folder + "instance" + kPathSeparator;
    ASSERT_TRUE(CreateFolder(instance));
    ReadSettingsStream(reader, settings, instance);
    // Zero remaining bytes shows that the reader consumed exactly the stream the builder wrote,
    // with nothing missing or extra.
    EXPECT_EQ(0u, RemainingBytes(reader));
    EXPECT_EQ("Harbour Tour", settings.version.productName);
    // The project gives no caption, and the test expects the caption to read back as the product
    // name.
    EXPECT_STREQ("Harbour Tour", settings.appearance.caption);
    EXPECT_EQ(kShapeMask, settings.appearance.windowShape);
    EXPECT_STREQ("round", settings.appearance.maskName);
    // The project gives borderStyle 16, which must read back as kBorderSingle. The "custom" window
    // size must read back as 3.
    EXPECT_EQ(kBorderSingle, settings.appearance.borderStyle);
    EXPECT_EQ(3u, settings.sizeAndPos.windowSize);
    EXPECT_EQ(640, settings.sizeAndPos.width);
    EXPECT_EQ(kMiscUseHelpFile, settings.misc.flags);
    // The help file is extracted, so its path points into the instance folder rather than the
    // project folder.
    EXPECT_EQ(instance + "help.chm", settings.misc.helpFile);
    // CS must equal the identity computed from the unpacked ST bytes, and CS itself is stored raw,
    // not packed.
    EXPECT_EQ(ComputeSettingsIdentity(stream), exe.Raw("QANTOR", "CS"));
    EXPECT_EQ(16u, exe.Raw("QANTOR", "CS").size());

    // Movies, embedded under their bare names.
    std::vector<uint8_t> movies = exe.Unpacked("QANTOR", "ML");
    MovieList list;
    ReadMovieList(movies.data(), movies.size(), instance, folder, list);
    EXPECT_EQ(kMovieListEmbedded, list.flags);
    // "movies/intro.swf" has lost its folder: embedded movies come back under their bare names in
    // the instance folder.
    ASSERT_EQ((std::vector<std::string>{instance + "intro.swf", instance + "main.swf"}),
              list.paths);
    std::vector<uint8_t> intro, original;
    ASSERT_TRUE(ReadWholeFile(list.paths[0], intro));
    // The source path is written with a backslash, while the project used a forward slash. Both
    // name the same file on Windows.
    ASSERT_TRUE(ReadWholeFile(folder + "movies\\intro.swf", original));
    EXPECT_EQ(original, intro);

    // The mask comes back under the project's "round" key. Only the list of names read back is
    // checked.
    std::vector<uint8_t> masks = exe.Unpacked("QANTOR", "RG");
    std::vector<std::string> maskNames;
    ReadShapeMasks(masks.data(), masks.size(), instance, maskNames);
    EXPECT_EQ(std::vector<std::string>{"round"}, maskNames);

    std::vector<uint8_t> menu = exe.Unpacked("MENUS", "TRAY");
    std::vector<StoredMenuItem> items;
    ASSERT_TRUE(ReadStoredMenu(menu.data(), menu.size(), items));
    // The tray menu keeps its two top items. The second is a pop-up whose one child comes from its
    // "items".
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(kMenuItemDefault, items[0].flags);
    EXPECT_EQ("Quit", items[0].caption);
    ASSERT_EQ(1u, items[1].children.size());

    // Both the compiled init.kls and the ready hook.klc must unpack to script images.
    for (const char* script : {"INITIALIZE", "AFTERINSTALL"}) {
        std::vector<uint8_t> image = exe.Unpacked("KELPO", script);
        EXPECT_TRUE(build::IsScriptImage(image)) << script;
    }
    // Names are stored uppercase, so any letter case finds them.
    EXPECT_TRUE(exe.Has("kelpo", "initialize"));

    std::vector<uint8_t> id = exe.Raw("QANTOR", "ID");
    ProjectIdentity identity;
    // The registry text "Harbour/Tour" is split at the slash into key and profile.
    ASSERT_TRUE(ReadIdResource(id.data(), id.size(), "Harbour Tour", identity));
    EXPECT_EQ("Harbour", identity.key);
    EXPECT_EQ("Tour", identity.profile);

    EXPECT_EQ(Bytes("BMABOUT"), exe.Unpacked("QANTOR", "BK"));
    EXPECT_EQ(Bytes("PLAYER"), exe.Unpacked("QANTOR", "FP"));
    // Slots with no support file hold a single zero byte and are read raw. Slot $3 holds the
    // packed bytes of the project's "URLMON.DLL" entry.
    EXPECT_EQ(std::vector<uint8_t>(1, 0), exe.Raw("SUPPORT", "$1"));
    EXPECT_EQ(std::vector<uint8_t>(1, 0), exe.Raw("SUPPORT", "$2"));
    EXPECT_EQ(Bytes("URLMON"), exe.Unpacked("SUPPORT", "$3"));
    EXPECT_EQ(std::vector<uint8_t>(1, 0), exe.Raw("SUPPORT", "$4"));
    // The group keeps the project's id 128. Image 12801 is the second of the icon's two images.
    EXPECT_TRUE(exe.Has(MAKEINTRESOURCEA(14), MAKEINTRESOURCEA(128)));   // RT_GROUP_ICON
    EXPECT_TRUE(exe.Has(MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(12801)));  // RT_ICON

    // The additional files, found in the archive appended to the executable.
    for (const auto& [request, content] :
         {std::make_pair("readme.txt", "read me"), std::make_pair("DOCS/Guide.txt", "the guide")}) {
        std::string extracted = GetAdditionalFile(output, instance, request);
        ASSERT_NE("", extracted) << request;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(extracted, bytes));
        EXPECT_EQ(Bytes(content), bytes) << request;
    }
    // An absent name yields an empty path, not an error.
    EXPECT_EQ("", GetAdditionalFile(output, instance, "absent.txt"));
    // Removes the movies that ReadMovieList extracted into the instance folder.
    DeleteEmbeddedMovies(list);
}

TEST_F(PackagingTest, TheSettingsIdentityChangesWithTheSettings) {
    // a and c are built from the same project, and b from the same project with the width one
    // larger. Identical settings must give identical identities, and a change to one setting must
    // give a different one.
    ASSERT_EQ(0u, Build(Project(640), folder + "a.exe").exitCode);
    ASSERT_EQ(0u, Build(Project(641), folder + "b.exe").exitCode);
    ASSERT_EQ(0u, Build(Project(640), folder + "c.exe").exitCode);
    std::vector<uint8_t> a, b, c;
    {
        // Each executable is loaded in its own scope, so its module is freed before the next one
        // is loaded. Raw has already copied the bytes out.
        PackagedResources exe(folder + "a.exe");
        a = exe.Raw("QANTOR", "CS");
    }
    {
        PackagedResources exe(folder + "b.exe");
        b = exe.Raw("QANTOR", "CS");
    }
    {
        PackagedResources exe(folder + "c.exe");
        c = exe.Raw("QANTOR", "CS");
    }
    EXPECT_EQ(16u, a.size());
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
}

// Each case must fail with exit code 1, print its message on one line, create no output and leave
// no .tmp or .exe file in the scratch folder.
TEST_F(PackagingTest, AFailedBuildLeavesNoOutput) {
    const struct {
        std::string project;
        std::string output;
        std::string error;
    } cases[] = {
        {R"({"movies": {"files": ["gone.swf"]}})", folder + "out.exe",
         "/movies/files/0: no such file \"" + folder + "gone.swf\""},
        {R"({"appearance": {"borderStyle": "x"}})", folder + "out.exe",
         "/appearance/borderStyle: "},
        {R"({"scripts": {"Init": "bad.kls"}})", folder + "out.exe", "/scripts/Init: "},
        {"{}", folder + "no-such-folder\\out.exe",
         "kelpo-build: cannot write \"" + folder + "no-such-folder\\out.exe\""},
    };
    // bad.kls does not compile and serves the third case. It is written before the loop so that
    // every case sees the same folder, and LeftoverFiles does not match its name.
    WriteFile("bad.kls", "function (");
    for (const auto& c : cases) {
        BuildRun run = Build(c.project, c.output);
        EXPECT_EQ(1u, run.exitCode) << c.project;
        // The expected text is only part of the message, so the second and third cases match just
        // the field path.
        EXPECT_NE(std::string::npos, run.errors.find(c.error)) << run.errors;
        // Needed before the next check. On an empty string, find returns npos and size() - 1 wraps
        // round to npos as well, so the one-line check would pass.
        ASSERT_FALSE(run.errors.empty());
        // The only newline must be the last character, so the message is exactly one terminated
        // line.
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
        EXPECT_FALSE(PathExists(c.output)) << c.output;
        EXPECT_EQ(std::vector<std::string>{}, LeftoverFiles()) << c.project;
    }
}

// A failed build must not replace an output file that already exists, whether it fails on a
// missing input or on a bad template.
TEST_F(PackagingTest, AFailedBuildKeepsAnEarlierOutputUntouched) {
    std::string output = folder + "kept.exe";
    WriteFile("kept.exe", "EARLIER");
    // gone.ocx does not exist, so the build fails at the player field.
    EXPECT_EQ(1u, Build(R"({"player": "gone.ocx"})", output).exitCode);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(output, bytes));
    EXPECT_EQ(Bytes("EARLIER"), bytes);
    // A template that is not an executable fails the same way.
    WriteFile("project.json", "{}");
    // about.bmp holds the bytes "BMABOUT" and is passed as the template program.
    BuildRun run = RunBuilder(Quoted(folder + "project.json") + " -o " + Quoted(output) +
                                  " --template " + Quoted(folder + "about.bmp"),
                              folder + "errors.txt");
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_NE(std::string::npos, run.errors.find("is not a Windows executable")) << run.errors;
    ASSERT_TRUE(ReadWholeFile(output, bytes));
    EXPECT_EQ(Bytes("EARLIER"), bytes);
}

}  // namespace
}  // namespace kelpo::test
