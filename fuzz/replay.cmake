# Replays each fuzz target's seed corpus and the inputs of faults found
# (fuzz/regressions/<target>/) as a plain test, so that every build, the
# sanitizer build too, runs them. Included from tests/CMakeLists.txt.
set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR})

# The simulator's target reads its input with FuzzedDataProvider.h, a
# self-contained header that ships with clang's runtime. It is copied aside so
# that g++ can use it without clang's other headers.
find_package(FuzzedDataProvider REQUIRED)
set(fuzz_include_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_include)
configure_file(${FUZZED_DATA_PROVIDER_INCLUDE_DIR}/fuzzer/FuzzedDataProvider.h
               ${fuzz_include_dir}/fuzzer/FuzzedDataProvider.h COPYONLY)

include(${fuzz_dir}/fuzz_targets.cmake)
foreach(target ${curling_fuzz_targets})
    set(inputs ${fuzz_dir}/corpus/${target})
    if(EXISTS ${fuzz_dir}/regressions/${target})
        list(APPEND inputs ${fuzz_dir}/regressions/${target})
    endif()
    add_executable(${target}_replay ${fuzz_dir}/replay_main.cpp ${${target}_sources})
    target_link_libraries(${target}_replay PRIVATE ${${target}_libraries})
    target_include_directories(${target}_replay PRIVATE ${fuzz_include_dir})
    add_test(NAME ${target}_replay COMMAND ${target}_replay ${inputs})
endforeach()
