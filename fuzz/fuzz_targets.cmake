# The fuzz targets, their sources and what they link: shared by the libFuzzer
# build (CMakeLists.txt) and the replay tests of the normal build (replay.cmake).
set(curling_fuzz_targets fuzz_player_dispatcher fuzz_referee_reply fuzz_simulator)

# The dispatcher runs on the simulator test double, linked in directly.
set(fuzz_player_dispatcher_sources
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_player_dispatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/double/simulator_double.c)
set(fuzz_player_dispatcher_libraries player_core)

set(fuzz_referee_reply_sources ${CMAKE_CURRENT_LIST_DIR}/fuzz_referee_reply.cpp)
set(fuzz_referee_reply_libraries referee_game)

set(fuzz_simulator_sources ${CMAKE_CURRENT_LIST_DIR}/fuzz_simulator.cpp)
set(fuzz_simulator_libraries curling_physics)
