// The settings stream: round trips, embedded files, damaged streams.
#include <gtest/gtest.h>

#include <cstring>

#include "host/data/embedded_file.h"
#include "host/data/host_exceptions.h"
#include "host/data/settings_stream.h"
#include "platform/files.h"
#include "tests/unit/host/host_test_support.h"

namespace kelpo::test {
namespace {

// Every field set to a distinct value, so a field read into the wrong place
// or skipped shows up in the round trip.
ProjectSettings FilledSettings() {
    // Starting from empty settings keeps any field not set here at its empty value.
    ProjectSettings s = EmptyProjectSettings();
    s.version = {"Product", "Description", "Company", "(c) 2026", "TM", "Comments", "1.2.3"};
    // The two "" are placeholders for the mask name and caption. Those are character arrays, so
    // strcpy fills them below.
    s.appearance = {kShapeMask, kBorderSingle, kIconMinimize | kIconSystemMenu, kScaleNoBorder, "",
                    ""};
    std::strcpy(s.appearance.maskName, "round");
    std::strcpy(s.appearance.caption, "My caption");
    s.sizeAndPos = {3, 640, 480, 9, 10, 20, 1};
    s.interaction = {1, 2, 256, 17, 273, 0x7A, 3};
    s.behaviour = {0x1111, kBehaviourAutoPlay | kBehaviourShowInSystemTray};
    s.reserved.bytes = {9, 8, 7};
    s.misc.flags = kMiscCustomBackground | kMiscMuteSpeakers;
    s.misc.backgroundColor = 0x00336699;
    s.about.link1Caption = "Home";
    s.about.link1Target = "http://example.org/";
    s.about.link2Caption = "Mail";
    s.about.link2Target = "someone@example.org";
    s.about.link1Color = 0xFF0000;
    s.about.link2Color = 0x00FF00;
    s.about.link1Font = {-12, 0, 0, 0, 700, 1, 1, 0, 0, 3, 2, 1, 34, "Arial"};
    s.about.link2Font = {-11, 5, 1, 2, 400, 0, 0, 1, 204, 0, 0, 0, 0, "Tahoma"};
    s.about.pictureFlags = kAboutShowPicture | kAboutTransparentPicture;
    s.about.pictureWord = 77;
    std::strcpy(s.about.carriedPath, "C:\\carried\\path");
    s.trailing.word1 = 1;
    s.trailing.text = "trailing text";
    s.trailing.word2 = 2;
    // i * 3 gives bytes[15] = 45, which the round trip checks.
    for (int i = 0; i < 16; ++i) s.trailing.bytes[i] = static_cast<uint8_t>(i * 3);
    s.trailing.word3 = 3;
    std::strcpy(s.trailing.path, "trailing path");
    s.trailing.short1 = 4;
    s.trailing.short2 = 5;
    return s;
}

class SettingsStreamTest : public ScratchFolderTest {};

TEST_F(SettingsStreamTest, WriteReadWriteGivesIdenticalBytes) {
    ByteWriter first;
    WriteSettingsStream(first, FilledSettings());
    ProjectSettings read = EmptyProjectSettings();
    // folder receives any files the stream carries.
    ByteReader reader = MakeByteReader(first);
    ReadSettingsStream(reader, read, folder);
    // Reading must consume the whole stream, with no bytes left over.
    EXPECT_EQ(0u, RemainingBytes(reader));
    ByteWriter second;
    WriteSettingsStream(second, read);
    // Identical bytes after write, read and write show that each field was read back into its own
    // place.
    EXPECT_EQ(first, second);

    EXPECT_EQ("1.2.3", read.version.version);
    EXPECT_STREQ("My caption", read.appearance.caption);
    EXPECT_EQ(480, read.sizeAndPos.height);
    EXPECT_EQ(0x7A, read.interaction.hotKeyCode);
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), read.reserved.bytes);
    EXPECT_STREQ("Tahoma", read.about.link2Font.faceName);
    EXPECT_EQ(204, read.about.link2Font.charSet);
    EXPECT_EQ("trailing text", read.trailing.text);
    EXPECT_EQ(45, read.trailing.bytes[15]);
}

TEST_F(SettingsStreamTest, EmptySettingsHaveAFixedSize) {
    ByteWriter writer;
    WriteSettingsStream(writer, EmptyProjectSettings());
    // 7 texts, appearance 16 + 2 texts, size 20, interaction 24, behaviour 8,
    // reserved 4, misc 8 + file, about 4 texts + 8 + 2 fonts (28 + text) + 8
    // + file + path, trailing 4 + text + 4 + 16 + 4 + path + 4.
    const size_t text = 6, file = text + 4;
    // An empty text takes 6 bytes and an empty file takes 10, the text plus a 4-byte length. The
    // sum is 42 + 16 + 12 + 20 + 24 + 8 + 4 + 8 + 10 + 24 + 8 + 68 + 8 + 10 + 6 + 4 + 6 + 4 + 16 +
    // 4 + 6 + 4 = 312 bytes.
    size_t expected = 7 * text + 16 + 2 * text + 20 + 24 + 8 + 4 + 8 + file + 4 * text + 8 +
                      2 * (28 + text) + 8 + file + text + 4 + text + 4 + 16 + 4 + text + 4;
    EXPECT_EQ(expected, writer.size());
}

TEST_F(SettingsStreamTest, EmbeddedFilesAreExtractedAndReembedded) {
    std::string source = Path("help.chm");
    const uint8_t content[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(WriteWholeFile(source, content, sizeof content));
    ProjectSettings s = FilledSettings();
    std::strcpy(s.misc.helpFile, source.c_str());
    ByteWriter stream;
    WriteSettingsStream(stream, s);
    // Removing the source shows the extracted content can only have come from the stream.
    RemoveFile(source);

    std::string instance = Path("instance") + kPathSeparator;
    ASSERT_TRUE(CreateFolder(instance));
    ProjectSettings read = EmptyProjectSettings();
    ByteReader reader = MakeByteReader(stream);
    ReadSettingsStream(reader, read, instance);
    // The file is extracted under the instance folder by its bare name.
    EXPECT_EQ(instance + "help.chm", read.misc.helpFile);
    std::vector<uint8_t> extracted;
    ASSERT_TRUE(ReadWholeFile(read.misc.helpFile, extracted));
    EXPECT_EQ(std::vector<uint8_t>(content, content + 5), extracted);
    // An empty picture path stays empty and carries no file.
    EXPECT_STREQ("", read.about.picture);

    ByteWriter again;
    WriteSettingsStream(again, read);
    // Writing the extracted file again embeds the same name and bytes, so the stream is unchanged.
    EXPECT_EQ(stream, again);
}

TEST_F(SettingsStreamTest, EmptyOrRefusedEmbeddedFilesLeaveThePathEmpty) {
    struct Case {
        const char* name;
        std::vector<uint8_t> content;
        bool reported;
    };
    const Case cases[] = {
        {"empty.chm", {}, false},      {"..", {1}, true},           {"..\\escape.chm", {1}, true},
        {"sub/escape.chm", {1}, true}, {"C:escape.chm", {1}, true},
    };
    for (const Case& c : cases) {
        ByteWriter stream;
        // A single embedded file is built by hand: a counted name, a 32-bit length and the
        // content. The 0xABCD marker after it shows whether the reader consumed exactly that
        // entry.
        WriteCountedText(stream, c.name);
        WriteU32(stream, static_cast<uint32_t>(c.content.size()));
        WriteBytes(stream, c.content.data(), c.content.size());
        WriteU32(stream, 0xABCD);
        FailureCapture failures;
        // Starting from "previous" shows the path is cleared even when the file is refused.
        char path[kPathTextSize] = "previous";
        ByteReader reader = MakeByteReader(stream);
        ReadEmbeddedFile(reader, folder, path);
        EXPECT_STREQ("", path) << c.name;
        EXPECT_EQ(0xABCDu, ReadU32(reader)) << c.name;
        // An empty file is skipped without a report, while every refused name is reported.
        EXPECT_EQ(c.reported, !failures.messages().empty()) << c.name;
    }
    EXPECT_FALSE(FileExists(Path("empty.chm")));
    // FolderOfPath of folder without its trailing separator is the parent folder, and nothing may
    // have escaped into it.
    EXPECT_FALSE(FileExists(FolderOfPath(folder.substr(0, folder.size() - 1)) + "escape.chm"));
}

TEST_F(SettingsStreamTest, EveryTruncationThrows) {
    ByteWriter stream;
    WriteSettingsStream(stream, FilledSettings());
    // Every seventh length from 0 is tried, each one shorter than the whole stream.
    for (size_t length = 0; length < stream.size(); length += 7) {
        ProjectSettings read = EmptyProjectSettings();
        ByteReader reader = MakeByteReader(stream.data(), length);
        // Each cut stream must throw CTopBaseException rather than read past its end.
        EXPECT_THROW(ReadSettingsStream(reader, read, folder), CTopBaseException) << length;
    }
}

TEST_F(SettingsStreamTest, LongFaceNamesAreCutToTheBuffer) {
    LinkFont font{};
    // font{} zeroes the buffer, so filling all but its last byte with 'f' leaves a terminated face
    // name.
    std::memset(font.faceName, 'f', sizeof font.faceName - 1);
    ByteWriter writer;
    WriteLinkFont(writer, font);
    // Overwrite the face name with a 40-character one.
    writer.resize(28);
    WriteCountedText(writer, std::string(40, 'g'));
    LinkFont read{};
    ByteReader reader = MakeByteReader(writer);
    ReadLinkFont(reader, read);
    // The 40-character name is cut to 31 characters, yet all of its bytes are still consumed.
    EXPECT_EQ(std::string(31, 'g'), read.faceName);
    EXPECT_EQ(0u, RemainingBytes(reader));
}

}  // namespace
}  // namespace kelpo::test
