# The media library's portable side, natively and under Wine: transforms,
# colour operations and filters on small pictures with known results; the
# readers and writers on round trips, on hostile headers and (natively,
# where ImageMagick's `convert` runs) on files ImageMagick writes in every
# variant the readers take.
kelpo_add_test(medialib_tests
    unit/medialib/dib_operations_test.cpp
    unit/medialib/picture_codecs_test.cpp
    unit/medialib/print_layout_test.cpp
)
target_link_libraries(medialib_tests PRIVATE kelpo_medialib)

if(CMAKE_CROSSCOMPILING AND KELPO_RUN_WINDOWS_TESTS)
    # Image on pictures ImageMagick writes and on metafiles drawn through
    # GDI (tests/medialib/image_files.sh); what Image writes is compared
    # with ImageMagick's results.
    add_executable(make-metafiles medialib/make_metafiles.cpp)
    target_link_libraries(make-metafiles PRIVATE gdi32 user32)
    add_test(NAME medialib.image_files
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/medialib/image_files.sh $<TARGET_FILE:kelpo>
                     $<TARGET_FILE:make-metafiles> ${KELPO_TEST_RUNNER}
                     ${CMAKE_CURRENT_BINARY_DIR}/medialib-pictures)
    set_tests_properties(medialib.image_files PROPERTIES TIMEOUT 600
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()

if(CMAKE_CROSSCOMPILING AND KELPO_RUN_WINDOWS_TESTS)
    # TWAIN against a data source of our own (tests/medialib/image_twain.sh).
    add_library(twain-test-source SHARED medialib/twain_test_source.cpp)
    set_target_properties(twain-test-source PROPERTIES PREFIX "" OUTPUT_NAME gphoto2 SUFFIX .ds)
    target_include_directories(twain-test-source PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_options(twain-test-source PRIVATE -static -Wl,--kill-at)
    add_test(NAME medialib.image_twain_own_source
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/medialib/image_twain.sh $<TARGET_FILE:kelpo>
                     $<TARGET_FILE:twain-test-source> ${KELPO_TEST_RUNNER}
                     ${CMAKE_CURRENT_BINARY_DIR}/medialib-twain)
    set_tests_properties(medialib.image_twain_own_source PROPERTIES TIMEOUT 300 LABELS own-source
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()

if(CMAKE_CROSSCOMPILING AND KELPO_RUN_WINDOWS_TESTS)
    # Printer on a CUPS daemon of the test's own with the cups-pdf virtual
    # printer (tests/medialib/cups_daemon.sh): a job without any printer, a
    # silent two-page job checked in the PDF it gives, and the preview
    # window photographed, turned, closed and printed from by the peer.
    # Wine copies the CUPS printers into its prefix's registry, so these
    # tests have a prefix of their own (and a home for it).
    set(printer_env "WINEPREFIX=${CMAKE_BINARY_DIR}/printer-wineprefix"
                    "HOME=${CMAKE_BINARY_DIR}/printer-home" "KELPO_NEEDS_DISPLAY=1")
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/printer-home)
    add_test(NAME medialib.printer_cups
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/medialib/printer_cups.sh $<TARGET_FILE:kelpo>
                     ${KELPO_TEST_RUNNER} ${CMAKE_CURRENT_BINARY_DIR}/medialib-printer)
    set_tests_properties(medialib.printer_cups PROPERTIES TIMEOUT 600
        RESOURCE_LOCK kelpo_printer ENVIRONMENT "${printer_env}")
    if(TARGET projector_peer)
        add_test(NAME medialib.printer_preview
                 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/medialib/printer_preview.sh
                         $<TARGET_FILE:kelpo> $<TARGET_FILE:projector_peer> ${KELPO_TEST_RUNNER}
                         ${CMAKE_CURRENT_BINARY_DIR}/medialib-preview)
        set_tests_properties(medialib.printer_preview PROPERTIES TIMEOUT 600
            RESOURCE_LOCK kelpo_printer ENVIRONMENT "${printer_env}")
    endif()
endif()
