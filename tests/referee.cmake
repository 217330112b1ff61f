# The referee's tests: unit tests of its rules and readers, games between
# scripted players (well-behaved and misbehaving), and end-to-end runs of the
# built curling-match on the built curling-player.

find_package(nlohmann_json 3 REQUIRED)

add_executable(referee_scripted_player referee_players/scripted_player.cpp)

add_executable(referee_tests
    test_referee_rules.cpp
    test_referee_reply.cpp
    test_referee_shot_info.cpp
    test_referee_command_words.cpp
    test_referee_game.cpp
    test_referee_svg_end_diagram.cpp
    test_referee_html_replay_page.cpp
    test_referee_html_svg_files.cpp
    test_referee_options.cpp
    test_referee_scoreboard.cpp
    test_referee_statistics.cpp
    test_referee_play_statistics.cpp
    test_referee_match_record.cpp
    test_referee_record_read.cpp
    test_referee_progress.cpp
    test_referee_ratings.cpp
    test_referee_human.cpp
)
target_link_libraries(referee_tests PRIVATE referee_cli test_child_process GTest::gtest_main
                      PkgConfig::HTTPLIB)
target_compile_definitions(referee_tests PRIVATE
    SCRIPTED_PLAYER="$<TARGET_FILE:referee_scripted_player>"
    GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
add_dependencies(referee_tests referee_scripted_player)
gtest_discover_tests(referee_tests)

add_executable(referee_e2e_tests test_referee_e2e.cpp test_referee_match.cpp
    test_referee_draw.cpp test_referee_tournament.cpp test_referee_record_readers.cpp
    test_referee_positions.cpp)
target_link_libraries(referee_e2e_tests PRIVATE test_child_process GTest::gtest_main
                      nlohmann_json::nlohmann_json)
target_compile_definitions(referee_e2e_tests PRIVATE
    MATCH_EXE="$<TARGET_FILE:curling-match>"
    SCRIPTED_PLAYER="$<TARGET_FILE:referee_scripted_player>"
    POSITIONS_SUITE="${PROJECT_SOURCE_DIR}/referee/positions/suite.jsonl")
add_dependencies(referee_e2e_tests curling-match referee_scripted_player)
if(TARGET curling-player)
    target_compile_definitions(referee_e2e_tests PRIVATE
        PLAYER_EXE="$<TARGET_FILE:curling-player>")
    add_dependencies(referee_e2e_tests curling-player CurlingSimulator)
endif()
gtest_discover_tests(referee_e2e_tests)

# The installed programs play a game by their bare names.
if(TARGET curling-player)
    set(installed curling-player curling-match CurlingSimulator.dll)
    if(TARGET curling-player-search)
        list(APPEND installed curling-player-search)
    endif()
    string(REPLACE ";" "," installed "${installed}")
    # The Python package is tested from the install where a plain Python
    # loads it: not with the sanitizers.
    set(install_python "")
    if(CURLING_PYTHON AND NOT CURLING_SANITIZE AND EXISTS /usr/bin/python3)
        set(install_python /usr/bin/python3)
    endif()
    add_test(NAME RefereeInstall.ProgramsAndLibraryLandInBinAndPlay
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DINSTALLED=${installed}
            -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-test -DCXX=${CMAKE_CXX_COMPILER}
            -DSANITIZE=${CURLING_SANITIZE} -DPYTHON=${install_python}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/test_install.cmake)
endif()
