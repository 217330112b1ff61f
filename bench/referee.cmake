# Whole self-play games of the built player under the referee, on one core.
if(TARGET curling-player)
    add_executable(bench_referee_game bench_referee_game.cpp)
    target_link_libraries(bench_referee_game PRIVATE referee_game benchmark::benchmark_main)
    target_compile_definitions(bench_referee_game PRIVATE
        PLAYER_EXE="$<TARGET_FILE:curling-player>")
    add_dependencies(bench_referee_game curling-player CurlingSimulator)
endif()
