# The player's answer time to GO, measured on the built player with the real
# simulator library beside it in the shared output folder.
add_executable(bench_player_go bench_player_go.cpp)
target_link_libraries(bench_player_go PRIVATE benchmark::benchmark_main)
target_compile_definitions(bench_player_go PRIVATE
    PLAYER_EXE="$<TARGET_FILE:curling-player>"
    SIMULATOR_LIBRARY="${CURLING_OUTPUT_DIR}/CurlingSimulator.dll")
add_dependencies(bench_player_go curling-player)

# The value network's evaluations a second against simulated shots and
# play-outs a second, beside the real library in the shared output folder.
add_executable(bench_value_net bench_value_net.cpp)
target_link_libraries(bench_value_net PRIVATE player_core benchmark::benchmark_main)
set_target_properties(bench_value_net PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CURLING_OUTPUT_DIR})
add_dependencies(bench_value_net CurlingSimulator)

# The shot vocabulary's table: each family and weight, how often it does
# what it is named for under the delivery error (docs/search.md).
add_executable(shot-vocabulary shot_vocabulary.cpp)
target_link_libraries(shot-vocabulary PRIVATE player_core)
set_target_properties(shot-vocabulary PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CURLING_OUTPUT_DIR})
add_dependencies(shot-vocabulary CurlingSimulator)

# The tree search's peak memory at its cap on kept positions, one or more
# threads (a command rather than a timed benchmark: it runs for a set time).
add_executable(bench_tree_memory bench_tree_memory.cpp)
target_link_libraries(bench_tree_memory PRIVATE player_core)
set_target_properties(bench_tree_memory PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CURLING_OUTPUT_DIR})
add_dependencies(bench_tree_memory CurlingSimulator)
