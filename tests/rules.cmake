# The rules of every program held against each other: the library's, the
# referee's and the player's (each with its own declaration of the records).
add_executable(rules_tests test_rules_copies.cpp rules_copies_player.cpp)
target_link_libraries(rules_tests PRIVATE referee_game player_core GTest::gtest_main
                      ${CMAKE_DL_LIBS})
target_compile_definitions(rules_tests PRIVATE
    CURLING_SIMULATOR_PATH="$<TARGET_FILE:CurlingSimulator>")
add_dependencies(rules_tests CurlingSimulator)
gtest_discover_tests(rules_tests)
