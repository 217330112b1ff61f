# The simulator's tests: shot making, agreement with a fine-step reference,
# collisions, random error, scoring, the C layer and the determinism signature.
add_executable(physics_tests
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_shots.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_reference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_collisions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_random.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_c_layer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_score.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_signature.cpp
)
find_package(Threads REQUIRED)
target_link_libraries(physics_tests PRIVATE curling_physics_internals GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(physics_tests PRIVATE
    CURLING_SIMULATOR_PATH="$<TARGET_FILE:CurlingSimulator>")
add_dependencies(physics_tests CurlingSimulator)
gtest_discover_tests(physics_tests DISCOVERY_TIMEOUT 60)
