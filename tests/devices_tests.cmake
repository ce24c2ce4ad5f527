# The device classes: the desktop toy's motions natively (and under Wine).
kelpo_add_test(devices_tests
    unit/devices/desktop_toy_motion_test.cpp
    unit/devices/joystick_events_test.cpp
)
target_link_libraries(devices_tests PRIVATE kelpo_devices)
