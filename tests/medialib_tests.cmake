# The media library's portable side, natively and under Wine: transforms,
# colour operations and filters on small pictures with known results; the
# readers and writers on round trips, on hostile headers and (natively,
# where ImageMagick's `convert` runs) on files ImageMagick writes in every
# variant the readers take.
kelpo_add_test(medialib_tests
    unit/medialib/dib_operations_test.cpp
    unit/medialib/picture_codecs_test.cpp
)
target_link_libraries(medialib_tests PRIVATE kelpo_medialib)
