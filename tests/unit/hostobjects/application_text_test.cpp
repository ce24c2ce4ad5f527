// The Application object's text rules: command-line items, the movie base
// path, registry names from scripts and region files.
#include <gtest/gtest.h>

#include "host/data/project_data.h"
#include "hostobjects/base_path.h"
#include "hostobjects/command_items.h"
#include "hostobjects/region_file.h"
#include "hostobjects/registry_names.h"
#include "platform/files.h"
#include "tests/unit/host/host_test_support.h"

namespace kelpo::test {
namespace {

using Items = std::vector<std::string>;

// The cases fix the splitting rules. Leading spaces and tabs are skipped, and the first item (the
// program, quoted or not) is dropped in every case. Double and single quotes both group text, and
// an empty quoted item yields nothing. An unterminated quote runs to the end of the line. A quote
// opens an item only at its start and closes it at once, so "a\"b c" gives a"b and c, while
// "\"x\"y" gives x and y.
TEST(CommandItems, SplitsQuotedAndPlainItemsWithoutTheProgram) {
    struct Case {
        const char* line;
        Items items;
    } cases[] = {
        {"app.exe", {}},
        {"", {}},
        {"  \t app.exe one two", {"one", "two"}},
        {"\"C:\\Program Files\\app.exe\" \"a b\" 'c d' word", {"a b", "c d", "word"}},
        {"app.exe \"\" '' x", {"x"}},  // empty items are dropped
        {"app.exe   spaced    out ", {"spaced", "out"}},
        {"app.exe \"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}},
        {"app.exe \"unterminated item", {"unterminated item"}},
        {"app.exe a\"b c", {"a\"b", "c"}},  // a quote inside a plain item stays
        {"app.exe \"x\"y", {"x", "y"}},     // an item ends at its closing quote
    };
    // Streaming c.line into the failure message names the case that failed.
    for (const Case& c : cases) EXPECT_EQ(c.items, SplitCommandItems(c.line)) << c.line;
}

TEST(BasePath, UrlHasSlashesAndOneFinalSlash) {
    struct Case {
        const char* folder;
        const char* url;
    } cases[] = {
        {"C:\\Movies\\", "file:///C:/Movies/"},
        {"C:\\Movies", "file:///C:/Movies/"},
        {"C:/Movies/", "file:///C:/Movies/"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.url, BasePathUrl(c.folder)) << c.folder;
}

// Builds a project inside the scratch folder: an executable path, an existing instance folder, and
// movie entries whose first is a plug-in. A "movies" lookup must therefore pass over the plug-in
// to reach b.swf.
class BaseFolderTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        project.exePath = Path("app.exe");
        // The trailing separator matters: the attachments folder expected later is instanceFolder
        // + "_extra" + separator, which is a subfolder named "_extra" inside the instance folder.
        project.instanceFolder = Path("instance") + kPathSeparator;
        CreateFolder(project.instanceFolder);
        CreateFolder(Path("movies"));
        CreateFolder(Path("plugins"));
        // A plug-in listed first: "movies" takes the first movie.
        project.movies.paths = {Path("plugins") + kPathSeparator + "a.dll",
                                Path("movies") + kPathSeparator + "b.swf"};
        // The kinds run parallel to paths, index by index.
        project.movies.kinds = {kMovieEntryPlugIn, kMovieEntryMovie};
    }
    ProjectData project;
};

// A null argument gives the scratch folder, where app.exe lies. "MOVIES" matches regardless of
// case and gives the first movie entry's folder with a separator. "Attachments" gives the "_extra"
// folder, which SetUp never made, so the FolderExists check shows ChooseBaseFolder creates it. An
// existing folder path comes back unchanged, with no separator added.
TEST_F(BaseFolderTest, ChoosesTheFolderTheArgumentNames) {
    std::string folder;
    ASSERT_TRUE(ChooseBaseFolder(project, nullptr, folder));
    EXPECT_EQ(folder, this->folder);
    std::string movies = "MOVIES";
    ASSERT_TRUE(ChooseBaseFolder(project, &movies, folder));
    EXPECT_EQ(folder, Path("movies") + kPathSeparator);
    std::string attachments = "Attachments";
    ASSERT_TRUE(ChooseBaseFolder(project, &attachments, folder));
    EXPECT_EQ(folder, project.instanceFolder + "_extra" + kPathSeparator);
    EXPECT_TRUE(FolderExists(folder));
    std::string existing = Path("plugins");
    ASSERT_TRUE(ChooseBaseFolder(project, &existing, folder));
    EXPECT_EQ(folder, existing);
}

// A missing path, a path naming a file, and an empty string are refused. "movies" is refused once
// no entry is a movie, and "attachments" once the instance folder is empty.
TEST_F(BaseFolderTest, RefusesWhatNamesNoFolder) {
    std::string folder;
    for (std::string argument : {Path("missing"), Path("app.exe"), std::string()}) {
        EXPECT_FALSE(ChooseBaseFolder(project, &argument, folder)) << argument;
    }
    project.movies.kinds = {kMovieEntryPlugIn, kMovieEntryPlugIn};
    std::string movies = "movies";
    EXPECT_FALSE(ChooseBaseFolder(project, &movies, folder));
    project.instanceFolder.clear();
    std::string attachments = "attachments";
    EXPECT_FALSE(ChooseBaseFolder(project, &attachments, folder));
}

// A name passes when it is non-empty, has no backslash, and is at most 255 characters; a leading
// dot as in ".kpo" is fine. The same verdict must come from IsRegistryKeyName, ProfileSectionKey,
// and both name parameters of MakeAssociationKeys (the extension and the type name).
TEST(RegistryNames, ScriptNamesStayBelowTheirKey) {
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"Options", true},
        {".kpo", true},
        {"", false},
        {"a\\b", false},
        {"..\\..\\Run", false},
        {std::string(255, 'k'), true},
        {std::string(256, 'k'), false},
    };
    // The expected key uses only the second and third fields: "Software\\Acme\\Tour\\" + name.
    ProjectIdentity identity{"Acme/Tour", "Acme", "Tour"};
    for (const Case& c : cases) {
        std::string key;
        EXPECT_EQ(c.accepted, IsRegistryKeyName(c.name)) << c.name;
        EXPECT_EQ(c.accepted, ProfileSectionKey(identity, c.name, key)) << c.name;
        if (c.accepted) {
            EXPECT_EQ("Software\\Acme\\Tour\\" + c.name, key);
        }
        AssociationKeys keys;
        EXPECT_EQ(c.accepted, MakeAssociationKeys(c.name, "Type", "C:\\app.exe", keys)) << c.name;
        EXPECT_EQ(c.accepted, MakeAssociationKeys(".ext", c.name, "C:\\app.exe", keys)) << c.name;
    }
}

// The icon and command keys hang under the type name. The icon value appends ",1" to the
// executable path, and the command passes the document as a quoted "%1". A 260-character
// executable path is refused.
TEST(RegistryNames, AssociationValuesAndBinding) {
    AssociationKeys keys;
    ASSERT_TRUE(MakeAssociationKeys(".kpo", "Kelpo.Doc", "C:\\Apps\\tour.exe", keys));
    EXPECT_EQ("Kelpo.Doc\\DefaultIcon", keys.iconKey);
    EXPECT_EQ("C:\\Apps\\tour.exe,1", keys.iconValue);
    EXPECT_EQ("Kelpo.Doc\\shell\\open\\command", keys.commandKey);
    EXPECT_EQ("C:\\Apps\\tour.exe \"%1\"", keys.commandValue);
    EXPECT_FALSE(MakeAssociationKeys(".kpo", "Kelpo.Doc", std::string(260, 'p'), keys));

    struct Case {
        bool readable;
        const char* current;
        bool bind;
    } cases[] = {
        {false, "", true},
        {true, "", true},
        {true, ".kpo", true},
        {true, "Other.Doc", false},
    };
    // Binding goes ahead when the current value cannot be read, is empty, or already names the
    // extension itself. Another type's name such as "Other.Doc" is left in place.
    for (const Case& c : cases)
        EXPECT_EQ(c.bind, ShouldBindExtension(c.readable, c.current, ".kpo")) << c.current;
}

// A region file is a 32-bit count followed by data, and the parser returns exactly count bytes. A
// count below 32 is refused, as is a count that runs past the data; 0xFFFFFFFF is refused as well.
TEST(RegionFile, TakesTheCountedDataAndRefusesBrokenFiles) {
    std::vector<uint8_t> header(32, 7);
    // The count is written low byte first, so file(32, ...) begins 32, 0, 0, 0.
    auto file = [](uint32_t count, std::vector<uint8_t> data) {
        std::vector<uint8_t> bytes = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                      uint8_t(count >> 24)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    };
    std::vector<uint8_t> region;
    ASSERT_TRUE(ParseRegionFile(file(32, header), region));
    EXPECT_EQ(header, region);
    std::vector<uint8_t> longer = header;
    // The 32 header bytes stay and 16 bytes of value 1 follow, which the count of 48 covers.
    longer.resize(48, 1);
    ASSERT_TRUE(
        ParseRegionFile(file(48, longer), region));  // trailing bytes beyond the count are ignored
    EXPECT_EQ(48u, region.size());
    struct Broken {
        const char* why;
        std::vector<uint8_t> bytes;
    } broken[] = {
        {"empty", {}},
        {"short count", {32, 0, 0}},
        {"smaller than a header", file(31, std::vector<uint8_t>(31))},
        {"count past the end", file(33, header)},
        {"huge count", file(0xFFFFFFFFu, header)},
    };
    for (const Broken& b : broken) EXPECT_FALSE(ParseRegionFile(b.bytes, region)) << b.why;
}

// A path comes back only for a bare name: folder + name + ".msk". Names that are empty, contain
// either slash or a drive colon, or come with an empty folder all give "".
TEST(RegionFile, PathsOnlyForBareNames) {
    EXPECT_EQ(std::string("C:\\i\\round.msk"), RegionFilePath("C:\\i\\", "round"));
    for (const char* name : {"", "..\\x", "a/b", "c:x"})
        EXPECT_EQ("", RegionFilePath("C:\\i\\", name)) << name;
    EXPECT_EQ("", RegionFilePath("", "round"));
}

}  // namespace
}  // namespace kelpo::test
