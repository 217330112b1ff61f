# The player's tests: unit tests of its modules, and end-to-end tests that run
# the built curling-player over pipes against a test double of the simulator.

add_executable(player_tests
    test_dispatcher.cpp
    test_token_reader.cpp
    test_game_state.cpp
    test_sheet_geometry.cpp
    test_stone_ranking.cpp
    test_shot_decision.cpp
    test_takeout_chooser.cpp
    test_record_layout.cpp
    test_value_net.cpp
    test_info_line.cpp
)
target_link_libraries(player_tests PRIVATE player_core GTest::gtest_main)
gtest_discover_tests(player_tests)

# One folder per variant of the double, since each must be called
# CurlingSimulator.dll; never build/bin, where the real library lives.
set(player_double_dir ${CMAKE_CURRENT_BINARY_DIR}/player_double)
set(player_double_variants
    full ""
    no_simulation DOUBLE_OMIT_SIMULATION
    no_create_shot DOUBLE_OMIT_CREATE_SHOT
    no_create_hit_shot DOUBLE_OMIT_CREATE_HIT_SHOT
    no_get_score DOUBLE_OMIT_GET_SCORE
)
set(player_double_paths "")
while(player_double_variants)
    list(POP_FRONT player_double_variants variant omit)
    set(target player_double_${variant})
    add_library(${target} SHARED double/simulator_double.c)
    # The library's own public header; built as the library is, so its
    # entry points are the exported ones.
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/physics/include)
    target_compile_definitions(${target} PRIVATE CURLING_SIMULATOR_BUILD)
    if(omit)
        target_compile_definitions(${target} PRIVATE ${omit})
    endif()
    set_target_properties(${target} PROPERTIES
        PREFIX "" SUFFIX ".dll" OUTPUT_NAME CurlingSimulator
        C_VISIBILITY_PRESET hidden
        LIBRARY_OUTPUT_DIRECTORY ${player_double_dir}/${variant}
        RUNTIME_OUTPUT_DIRECTORY ${player_double_dir}/${variant})
    string(TOUPPER ${variant} name)
    list(APPEND player_double_paths DOUBLE_${name}="$<TARGET_FILE:${target}>")
    list(APPEND player_double_targets ${target})
endwhile()

# POSIX pipes and processes; a Linux build runs it against the Windows player too.
if(NOT WIN32)
    add_executable(player_e2e_tests test_player_e2e.cpp)
    target_link_libraries(player_e2e_tests PRIVATE player_core test_child_process GTest::gtest_main)
    target_compile_definitions(player_e2e_tests PRIVATE
        PLAYER_EXE="$<TARGET_FILE:curling-player>" ${player_double_paths})
    add_dependencies(player_e2e_tests curling-player ${player_double_targets})
    gtest_discover_tests(player_e2e_tests)
endif()

# The search against the real simulator library: these programs live beside
# it in the build's bin folder, where the player looks for it.
add_executable(search_tests test_search_play.cpp test_search_rules.cpp test_search_options.cpp
                            test_search_tree.cpp test_search_vocabulary.cpp
                            test_search_last_end.cpp)
target_link_libraries(search_tests PRIVATE player_options GTest::gtest_main)
set_target_properties(search_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CURLING_OUTPUT_DIR})
add_dependencies(search_tests CurlingSimulator)
gtest_discover_tests(search_tests)
if(NOT WIN32)
    add_executable(search_e2e_tests test_search_e2e.cpp)
    target_link_libraries(search_e2e_tests PRIVATE GTest::gtest_main)
    target_compile_definitions(search_e2e_tests PRIVATE
        PLAYER_EXE="$<TARGET_FILE:curling-player>"
        PLAYER_SEARCH_EXE="$<TARGET_FILE:curling-player-search>"
        REFEREE_EXE="$<TARGET_FILE:curling-match>")
    add_dependencies(search_e2e_tests curling-player curling-player-search curling-match
                     CurlingSimulator)
    gtest_discover_tests(search_e2e_tests)
endif()

# The value network's recipe at a tiny scale (training/tiny_run.sh): only
# where Debian's PyTorch is installed (scripts/install-deps torch); the
# player itself never needs it.
if(NOT WIN32)
    execute_process(COMMAND /usr/bin/python3 -c "import torch" RESULT_VARIABLE curling_no_torch
                    OUTPUT_QUIET ERROR_QUIET)
    if(curling_no_torch EQUAL 0)
        add_test(NAME value_net.TinyTrainingEndToEnd
                 COMMAND ${PROJECT_SOURCE_DIR}/training/tiny_run.sh ${CURLING_OUTPUT_DIR}
                         ${CMAKE_CXX_COMPILER} ${CMAKE_CURRENT_BINARY_DIR}/value_net_tiny)
    else()
        message(STATUS "python3-torch not found: the value network's tiny training is not tested")
    endif()
endif()
# The tree search's threads against a double that counts calls from two
# threads at once into one instance.
add_library(player_thread_double SHARED double/simulator_thread_double.c)
target_include_directories(player_thread_double PRIVATE ${PROJECT_SOURCE_DIR}/physics/include)
target_compile_definitions(player_thread_double PRIVATE CURLING_SIMULATOR_BUILD)
set_target_properties(player_thread_double PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME CurlingSimulator
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${player_double_dir}/threads
    RUNTIME_OUTPUT_DIRECTORY ${player_double_dir}/threads)
add_executable(search_thread_tests test_search_threads.cpp test_search_time.cpp)
target_link_libraries(search_thread_tests PRIVATE player_core GTest::gtest_main)
target_compile_definitions(search_thread_tests PRIVATE
    THREAD_DOUBLE="$<TARGET_FILE:player_thread_double>")
add_dependencies(search_thread_tests player_thread_double)
# The built player's threads, run as a child process (POSIX only).
if(NOT WIN32)
    target_link_libraries(search_thread_tests PRIVATE test_child_process)
    target_compile_definitions(search_thread_tests PRIVATE
        PLAYER_SEARCH_EXE="$<TARGET_FILE:curling-player-search>")
    add_dependencies(search_thread_tests curling-player-search CurlingSimulator)
endif()
gtest_discover_tests(search_thread_tests)
# curling-selfplay-data's files, workers and command line, with the real
# library beside it.
if(NOT WIN32)
    add_executable(selfplay_data_tests test_selfplay_data.cpp)
    target_link_libraries(selfplay_data_tests PRIVATE selfplay_data_core GTest::gtest_main)
    target_compile_definitions(selfplay_data_tests PRIVATE
        SELFPLAY_EXE="$<TARGET_FILE:curling-selfplay-data>")
    add_dependencies(selfplay_data_tests curling-selfplay-data CurlingSimulator)
    gtest_discover_tests(selfplay_data_tests)
endif()
