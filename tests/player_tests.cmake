# The movie player's portable core: movie reading, timelines, sprites and
# targets, the action interpreter, variables, properties, drawing, buttons,
# shapes with gradients and morphs, pictures (lossless and JPEG) as bitmap
# fills, masks, texts in embedded fonts, text fields, clip events, button
# records showing sprites and morphs, the common built-ins, and damaged
# movies. Movies are built by the symbolic assembler.
kelpo_add_test(player_tests
    unit/player/player_test_support.cpp
    unit/player/movie_reader_test.cpp
    unit/player/timeline_test.cpp
    unit/player/actions_test.cpp
    unit/player/variables_test.cpp
    unit/player/render_test.cpp
    unit/player/shapes_test.cpp
    unit/player/text_test.cpp
    unit/player/text_fields_test.cpp
    unit/player/pictures_test.cpp
    unit/player/masks_test.cpp
    unit/player/buttons_test.cpp
    unit/player/builtins_test.cpp
    unit/player/clip_events_test.cpp
    unit/player/button_records_test.cpp
    unit/player/clip_methods_test.cpp
    unit/player/malformed_test.cpp
    unit/player/script_limits_test.cpp
    unit/player/movie_assembler_test.cpp
)
target_link_libraries(player_tests PRIVATE kelpo_player_core kelpo_movie_writer)

# make-test-movie's drawing options, and the values it refuses.
if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME player.make_test_movie_drawings
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/make_test_movie_drawings.sh
                     $<TARGET_FILE:make-test-movie>)
endif()

# kelpo-play's options, errors and scripted input; and the conformance
# movies (in the shared folder beside the checkout) played by it, their
# trace output compared with the original player's.
if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME player.kelpo_play
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/kelpo_play.sh
                     $<TARGET_FILE:kelpo-play> $<TARGET_FILE:make-test-movie>)
    add_test(NAME player.conformance
             COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/avm1/run-conformance.py
                     --jobs 2 $<TARGET_FILE:kelpo-play> ${CMAKE_SOURCE_DIR}/../shared/avm1-suite)
    set_tests_properties(player.conformance PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()

# kelpo-play --png (Windows, under Wine): the last frame drawn by the
# control's painter and saved as PNG, its pixels checked.
if(WIN32 AND KELPO_RUN_WINDOWS_TESTS)
    add_test(NAME player.kelpo_play_png
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/kelpo_play_png.sh
                     $<TARGET_FILE:kelpo-play> $<TARGET_FILE:make-test-movie> ${KELPO_TEST_RUNNER})
    set_tests_properties(player.kelpo_play_png PROPERTIES TIMEOUT 300
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()
