# Unit tests of the platform layer's portable helpers and its clock and
# time zone: number text without the locale, URL percent coding, the bias
# of the local zone on any date and local times to UTC.
kelpo_add_test(platform_tests
    unit/platform/local_time_test.cpp
    unit/platform/number_text_test.cpp
    unit/platform/url_coding_test.cpp
)
