# The device library. Natively and under Wine: the desktop toy's motions,
# the joystick's events, the packing of MCI time positions, the command
# names and the mixer's percent arithmetic and recording selection. Under
# Wine only: display modes, joysticks against our own device object, MCI
# without a device (scripts/windows/mci_local), and MCI and Sound against
# real sound, a PulseAudio daemon with a null sink that the test starts and
# stops itself, and once more with no sound at all (tests/devices/).
kelpo_add_test(devices_tests
    unit/devices/desktop_toy_motion_test.cpp
    unit/devices/joystick_events_test.cpp
    unit/devices/mci_time_formats_test.cpp
    unit/devices/mixer_levels_test.cpp
)
target_link_libraries(devices_tests PRIVATE kelpo_devices)

if(CMAKE_CROSSCOMPILING AND KELPO_RUN_WINDOWS_TESTS)
    # Display modes through Wine's DirectDraw, in a virtual desktop and on
    # the bare display; DirectInput without joysticks.
    add_test(NAME devices.directx
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/directx.sh $<TARGET_FILE:kelpo>
                     ${KELPO_TEST_RUNNER})
    set_tests_properties(devices.directx PROPERTIES TIMEOUT 300
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()

if(CMAKE_CROSSCOMPILING AND KELPO_RUN_WINDOWS_TESTS)
    # Joystick against a device object of our own (no joystick exists here).
    kelpo_add_test(devices_joystick_tests unit/devices/joystick_device_test.cpp)
    target_link_libraries(devices_joystick_tests PRIVATE kelpo_devices)
    set_tests_properties(devices_joystick_tests PROPERTIES LABELS own-device)
endif()

if(CMAKE_CROSSCOMPILING AND KELPO_RUN_WINDOWS_TESTS)
    # Both start Wine programs that open audio devices; the daemon of one
    # must not be seen by the other's programs, which share a Wine server.
    add_test(NAME devices.audio_daemon
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/audio_scripts.sh daemon
                     $<TARGET_FILE:kelpo> ${KELPO_TEST_RUNNER} mci_audio sound_mixer)
    add_test(NAME devices.audio_none
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/audio_scripts.sh none
                     $<TARGET_FILE:kelpo> ${KELPO_TEST_RUNNER} no_audio)
    set_tests_properties(devices.audio_daemon devices.audio_none PROPERTIES TIMEOUT 300
        RESOURCE_LOCK wine_audio ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")

    # Sound's change events with the real mixer's handle and control IDs;
    # Wine's mixer sends no notices itself, so the test posts them.
    add_executable(devices_windows_tests
        unit/test_support.cpp
        unit/devices/device_classes_registration.cpp
        unit/devices/sound_events_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/unit/core_library_default.cpp)
    target_link_libraries(devices_windows_tests PRIVATE kelpo_devices kelpo_corelib kelpo_compiler
                                                        ${KELPO_GTEST_LIBS})
    target_include_directories(devices_windows_tests PRIVATE ${CMAKE_SOURCE_DIR})
    add_test(NAME devices_windows_tests
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/with_audio_daemon.sh ${KELPO_TEST_RUNNER}
                     $<TARGET_FILE:devices_windows_tests>)
    set_tests_properties(devices_windows_tests PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_audio
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")

    # The projector's speaker muting against the same mixer.
    add_executable(speaker_mute_tests unit/host/speaker_mute_test.cpp
                                      ${CMAKE_SOURCE_DIR}/host/projector/speaker_mute.cpp)
    target_link_libraries(speaker_mute_tests PRIVATE kelpo_devices ${KELPO_GTEST_LIBS})
    target_include_directories(speaker_mute_tests PRIVATE ${CMAKE_SOURCE_DIR})
    add_test(NAME speaker_mute_tests
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/with_audio_daemon.sh ${KELPO_TEST_RUNNER}
                     $<TARGET_FILE:speaker_mute_tests>)
    set_tests_properties(speaker_mute_tests PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_audio
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")

    # Video: an AVI written through AVIFile plays, steps and seeks in the
    # playback window, which the peer program finds and measures.
    add_executable(make_test_avi devices/make_test_avi.cpp)
    target_link_libraries(make_test_avi PRIVATE vfw32)
    if(TARGET projector_peer)
        add_test(NAME devices.mci_video
                 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/mci_video.sh $<TARGET_FILE:kelpo>
                         $<TARGET_FILE:make_test_avi> $<TARGET_FILE:projector_peer>
                         ${KELPO_TEST_RUNNER})
        set_tests_properties(devices.mci_video PROPERTIES TIMEOUT 300
            ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;KELPO_NEEDS_DISPLAY=1")
    endif()

    # The same video, and the speakers' mute, inside a packaged projector.
    if(TARGET projector_peer AND TARGET kelpo-projector)
        add_test(NAME devices.projector
                 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/devices/with_audio_daemon.sh
                         ${CMAKE_CURRENT_SOURCE_DIR}/devices/projector_devices.sh
                         $<TARGET_FILE:kelpo-build> $<TARGET_FILE:kelpo-projector>
                         $<TARGET_FILE:kelpo_player> $<TARGET_FILE:make-test-movie>
                         $<TARGET_FILE:projector_peer> ${KELPO_TEST_RUNNER}
                         $<TARGET_FILE:make_test_avi>)
        set_tests_properties(devices.projector PROPERTIES TIMEOUT 600
            RESOURCE_LOCK "wine_audio;wine_temp"
            ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    endif()
endif()

