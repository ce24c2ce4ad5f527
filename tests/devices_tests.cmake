# The device classes: the desktop toy's motions natively (and under Wine).
kelpo_add_test(devices_tests
    unit/devices/desktop_toy_motion_test.cpp
    unit/devices/joystick_events_test.cpp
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
endif()
