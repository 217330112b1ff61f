# The tests of the 32-bit Windows cross build. ctest runs the Windows test
# programs under Wine (the toolchain's emulator) and the checks of the built
# files on the Linux side. The player's end-to-end tests come from a Linux
# build, pointed at this build's player and doubles (scripts/test-windows).

# Debian ships GoogleTest as sources for other targets than its own.
find_package(GTestSource REQUIRED)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
# Test programs stay with the tests, out of the folder users run programs from.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# Listing the tests runs them under Wine: at test time, not in every build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The player's unit tests and the variants of the simulator double.
include(${CMAKE_CURRENT_LIST_DIR}/player.cmake)

find_program(CURLING_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump i686-w64-mingw32-objdump
             REQUIRED)
# The -D definitions must come before -P.
set(win32_check_script -P ${CMAKE_CURRENT_LIST_DIR}/test_win32_binary_check.cmake)
add_test(NAME win32.SimulatorExportsExactlyTheFiveEntryPoints
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CURLING_OBJDUMP} -DFILE=$<TARGET_FILE:CurlingSimulator>
                 "-DEXPORTS=CreateHitShot;CreateShot;GetScore;SetSimulationSeed;Simulation"
                 ${win32_check_script})
add_test(NAME win32.PlayerNeedsNoCompilerDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CURLING_OBJDUMP} -DFILE=$<TARGET_FILE:curling-player>
                 ${win32_check_script})
add_test(NAME win32.SearchPlayerNeedsNoCompilerDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CURLING_OBJDUMP}
                 -DFILE=$<TARGET_FILE:curling-player-search> ${win32_check_script})

# The simulator's own tests, built for Windows, so the determinism signature
# and the shot and scoring tests are checked in 32-bit SSE arithmetic too.
# Only the C layer's are left out: they load the library with dlopen, and the
# player's end-to-end runs under Wine load it through LoadLibraryA instead.
file(GLOB physics_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_physics_*.cpp)
list(FILTER physics_test_sources EXCLUDE REGEX "test_physics_c_layer\\.cpp$")
add_executable(physics_tests ${physics_test_sources})
target_link_libraries(physics_tests PRIVATE curling_physics_internals GTest::gtest_main)
gtest_discover_tests(physics_tests DISCOVERY_TIMEOUT 60)

# The player under Windows' own pipes, beside the real library in bin/.
add_executable(win32_player_tests test_win32_message_pipe.cpp)
target_link_libraries(win32_player_tests PRIVATE GTest::gtest_main)
target_compile_definitions(win32_player_tests PRIVATE PLAYER_EXE="$<TARGET_FILE:curling-player>")
add_dependencies(win32_player_tests curling-player CurlingSimulator)
gtest_discover_tests(win32_player_tests)
