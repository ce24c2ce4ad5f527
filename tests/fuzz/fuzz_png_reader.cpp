// The PNG reader on hostile bytes (see picture_fuzz_support.h).
#include "tests/fuzz/picture_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelpo::FuzzPictureReader(kelpo::ReadPng, nullptr, data, size);
    return 0;
}
