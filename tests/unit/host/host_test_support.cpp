// Scratch folders and failure capture for the project-data tests.
#include "tests/unit/host/host_test_support.h"

#include <atomic>
#include <chrono>
#include <filesystem>

#include "host/data/failure_report.h"
#include "platform/files.h"

namespace kelpo::test {

namespace {
// Shared by every FailureCapture, because the reporter is a plain function with no object to write
// into. A nested capture would clear the outer one's messages and then unset the reporter under
// it.
std::vector<std::string> captured;
void Capture(const char* message) { captured.push_back(message); }
}  // namespace

void ScratchFolderTest::SetUp() {
    // The counter keeps names distinct when two set-ups read the same clock tick.
    static std::atomic<int> serial{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path base =
        std::filesystem::temp_directory_path() /
        ("kelpo-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(base);
    // The trailing separator lets tests append file names directly to folder.
    folder = base.string() + kPathSeparator;
}

void ScratchFolderTest::TearDown() { RemoveFolderTree(folder); }

FailureCapture::FailureCapture() {
    // Clearing first drops messages left over from an earlier capture.
    captured.clear();
    SetFailureReporter(Capture);
}

// Unsetting the reporter stops later failures from reaching captured after the capture's scope
// ends.
FailureCapture::~FailureCapture() { SetFailureReporter(nullptr); }

const std::vector<std::string>& FailureCapture::messages() const { return captured; }

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kelpo::test
