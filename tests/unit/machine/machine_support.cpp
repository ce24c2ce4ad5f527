/*
 * Assembles test text into an image, reporting assembler errors as test failures, and runs that
 * image in the fixture's context. SetUp installs the interpreter before the base context setup
 * runs, and RunAsm goes from text to image bytes to a section list to RunImage, then frees the
 * list.
 */
#include "tests/unit/machine/machine_support.h"

#include "compiler/machine/assembler.h"
#include "compiler/machine/interpreter.h"
#include "runtime/atoms.h"

namespace kelpo::test {

void MachineTest::SetUp() {
    InstallInterpreter();
    ContextTest::SetUp();
}

std::vector<uint8_t> MachineTest::Assemble(const std::string& text) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(AssembleText(text, &image, &error)) << error;
    return image;
}

int MachineTest::RunAsm(const std::string& text) {
    std::vector<uint8_t> image = Assemble(text);
    SectionList* list = ReadImage(image.data(), image.size());
    EXPECT_NE(list, nullptr);
    int ok = RunImage(ctx, list);
    FreeSectionList(list);
    return ok;
}

Value MachineTest::Global(const char* name) { return GetGlobal(ctx, name); }

}  // namespace kelpo::test
