# The simulator's benchmarks, side by side with the same take-out stepped by
# Box2D when it is installed (nothing else needs it), and curling-bench,
# which prints the determinism signature.
find_package(box2d CONFIG QUIET)

add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
target_link_libraries(bench_physics PRIVATE curling_physics_internals benchmark::benchmark)
if(box2d_FOUND)
    target_sources(bench_physics PRIVATE ${CMAKE_CURRENT_LIST_DIR}/bench_physics_box2d.cpp)
    target_link_libraries(bench_physics PRIVATE box2d::box2d)
    target_compile_definitions(bench_physics PRIVATE CURLING_BENCH_BOX2D)
else()
    message(STATUS "Box2D not found: bench_physics runs without its Box2D take-out")
endif()

add_executable(curling-bench ${CMAKE_CURRENT_LIST_DIR}/curling_bench.cpp)
target_link_libraries(curling-bench PRIVATE curling_physics_internals)

# One scene played N times, for counting instructions a shot under callgrind.
add_executable(bench_physics_shots ${CMAKE_CURRENT_LIST_DIR}/bench_physics_shots.cpp)
target_link_libraries(bench_physics_shots PRIVATE curling_physics)
