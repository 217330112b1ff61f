# The simulator's tests: shot making, agreement with a fine-step reference,
# collisions, random error, scoring, the C layer, the determinism signature and
# the traced shot.
add_executable(physics_tests
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_shots.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_reference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_collisions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_box_mask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_random.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_c_layer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_score.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_signature.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_physics_traced_shot.cpp
)
# The other process of the C layer's test of seeding across processes.
add_executable(physics_seed_child ${CMAKE_CURRENT_LIST_DIR}/physics_seed_child.cpp)
target_include_directories(physics_seed_child PRIVATE ${PROJECT_SOURCE_DIR}/physics/include)
target_link_libraries(physics_seed_child PRIVATE ${CMAKE_DL_LIBS})

find_package(Threads REQUIRED)
target_link_libraries(physics_tests PRIVATE curling_physics_internals test_child_process
                      GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(physics_tests PRIVATE
    CURLING_SIMULATOR_PATH="$<TARGET_FILE:CurlingSimulator>"
    PHYSICS_SEED_CHILD="$<TARGET_FILE:physics_seed_child>")
add_dependencies(physics_tests CurlingSimulator physics_seed_child)
gtest_discover_tests(physics_tests DISCOVERY_TIMEOUT 60)
