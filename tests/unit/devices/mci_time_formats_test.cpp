// MCI's packed positions and command names: packing and unpacking agree
// field by field, only the first field is cut to a byte, fields outside a
// byte never make the shifts undefined, and command names match without
// case but whole.
#include <gtest/gtest.h>

#include <cstdint>

#include "devices/mci_commands.h"
#include "devices/mci_time_formats.h"

namespace kelpo {
namespace {

TEST(MciTimeFormats, FourFieldsPackOneAByteFirstFieldLowest) {
    const int64_t packed = PackFourFields(1, 2, 3, 4);
    EXPECT_EQ(packed, 0x04030201);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PackedField(packed, i), i + 1);
    EXPECT_EQ(PackFourFields(255, 255, 255, 255), 0xFFFFFFFFll);  // unsigned, as MCI's DWORD
}

struct PackCase {
    int64_t first, second, third;
    int64_t packed;
};
const PackCase kThreeFieldCases[] = {
    {1, 2, 3, 0x030201},
    {0, 0, 0, 0},
    {300, 2, 3, 0x03022C},        // the first field keeps its low byte only
    {1, 256, 0, 0x010001},        // a large second field runs into the third
    {-1, 0, 0, 0xFF},             // a negative first field: its low byte
    {0, -1, 0, 0xFFFFFF00},       // negative later fields: the low 32 bits
    {0, 0, int64_t{1} << 40, 0},  // shifted out of 32 bits entirely
};

TEST(MciTimeFormats, ThreeFieldsKeepTheLow32BitsOfWhatTheFieldsGive) {
    for (const PackCase& c : kThreeFieldCases) {
        EXPECT_EQ(PackThreeFields(c.first, c.second, c.third), c.packed)
            << c.first << ", " << c.second << ", " << c.third;
    }
}

TEST(MciTimeFormats, FieldsOutsideAPositionReadAsZero) {
    EXPECT_EQ(PackedField(0x04030201, 4), 0);
    EXPECT_EQ(PackedField(0x04030201, -1), 0);
    EXPECT_EQ(PackedField(-1, 3), 0xFF);
}

TEST(MciCommands, NamesMatchWithoutCaseButWhole) {
    EXPECT_EQ(MciCommandOfName("open"), MciCommand::kOpen);
    EXPECT_EQ(MciCommandOfName("OPEN"), MciCommand::kOpen);
    EXPECT_EQ(MciCommandOfName("Where"), MciCommand::kWhere);
    EXPECT_EQ(MciCommandOfName("prev"), MciCommand::kPrev);
    EXPECT_EQ(MciCommandOfName(""), MciCommand::kNone);
    EXPECT_EQ(MciCommandOfName("ope"), MciCommand::kNone);
    EXPECT_EQ(MciCommandOfName("opened"), MciCommand::kNone);
    EXPECT_EQ(MciCommandOfName("open "), MciCommand::kNone);
    EXPECT_EQ(MciCommandOfName(std::string("open\0x", 6)), MciCommand::kNone);
}

TEST(MciCommands, OnlyTheMovingCommandsForgetTheStart) {
    const MciCommand moving[] = {MciCommand::kStep, MciCommand::kBack, MciCommand::kPrev,
                                 MciCommand::kNext, MciCommand::kSeek};
    for (MciCommand c : moving) EXPECT_TRUE(MciCommandMovesPosition(c));
    const MciCommand staying[] = {MciCommand::kOpen, MciCommand::kPlay, MciCommand::kRecord,
                                  MciCommand::kStop, MciCommand::kNone};
    for (MciCommand c : staying) EXPECT_FALSE(MciCommandMovesPosition(c));
}

}  // namespace
}  // namespace kelpo
