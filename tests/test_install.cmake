# Installs the build into a fresh prefix and uses it as the README does, with
# nothing of the source or build tree: a one-end game with the bare command
# names; the C++ example player built with the installed CMake package and
# with the pkg-config file, each playing a game; the Python example player
# on the installed package, found as the prefix's user site; the versions,
# and cluster-match's help. The prefix's path holds a space, and all of this
# is done after the prefix is moved; installing writes nothing into the
# build tree but CMake's own install_manifest.txt.
# -DBUILD_DIR=<build folder> -DPREFIX=<scratch folder> -DINSTALLED=<files in bin/, comma-separated>
# -DCXX=<C++ compiler> -DSANITIZE=<ON when the build has the sanitizers>
# -DPYTHON=<the Python the package was built for; empty: no Python package>
file(REMOVE_RECURSE ${PREFIX})
file(MAKE_DIRECTORY ${PREFIX})
set(staged "${PREFIX}/staged prefix")
set(root "${PREFIX}/moved prefix")

# From the next whole second on, a file written has a later time than any
# the build left.
string(TIMESTAMP began "%s" UTC)
math(EXPR install_second "${began} + 1")
while(began LESS install_second)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
    string(TIMESTAMP began "%s" UTC)
endwhile()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${staged}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB build_files LIST_DIRECTORIES false ${BUILD_DIR}/*)
foreach(file ${build_files})
    file(TIMESTAMP ${file} written "%s" UTC)
    get_filename_component(name ${file} NAME)
    if(NOT written LESS install_second AND NOT name STREQUAL "install_manifest.txt")
        message(FATAL_ERROR "installing wrote into the build tree: ${file}")
    endif()
endforeach()
file(RENAME ${staged} ${root})

string(REPLACE "," ";" INSTALLED "${INSTALLED}")
list(APPEND INSTALLED cluster-match)
foreach(file ${INSTALLED})
    if(NOT EXISTS "${root}/bin/${file}")
        message(FATAL_ERROR "not installed: bin/${file}")
    endif()
endforeach()
set(doc "${root}/share/doc/curling")
foreach(file include/curling/curling_simulator.h lib/cmake/CurlingSimulator/CurlingSimulatorConfig.cmake
        lib/pkgconfig/curling-simulator.pc share/doc/curling/README.md
        share/doc/curling/docs/physics.md share/doc/curling/docs/protocol.md
        share/doc/curling/examples/sampling_player.py)
    if(NOT EXISTS "${root}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

set(path "PATH=${root}/bin:/usr/bin:/bin")
# Runs `command` (a list) in the prefix with only its bin/ and the system's
# on the PATH; fails the test unless it exits 0 with `pattern` in its output.
function(expect what pattern)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${path} ${ARGN}
        WORKING_DIRECTORY ${root}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT out MATCHES "${pattern}")
        file(REMOVE_RECURSE ${PREFIX})
        message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
    endif()
endfunction()
set(result "Result: (A|B) wins|Result: draw")

expect("the installed game" "${result}"
    curling-match --ends 1 --seed 5 curling-player curling-player)
expect("curling-player --version" "^curling-player [0-9]" curling-player --version)
expect("cluster-match --help" "^Usage: cluster-match" cluster-match --help)

# The C++ example, built against the install alone.
set(flags "")
if(SANITIZE)
    set(flags "-fsanitize=address,undefined")
endif()
expect("the C++ example's configure" "" ${CMAKE_COMMAND} -S "${doc}/examples/cpp_player"
    -B "${root}/cpp-build" "-DCMAKE_PREFIX_PATH=${root}" -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${flags}")
expect("the C++ example's build" "" ${CMAKE_COMMAND} --build "${root}/cpp-build")
expect("the C++ example's game" "${result}"
    curling-match --ends 1 --seed 5 "'${root}/cpp-build/draw-player'" curling-player)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${root}/lib/pkgconfig"
    pkg-config --cflags --libs curling-simulator
    RESULT_VARIABLE status OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know curling-simulator (${status})")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags} ${flags}")
expect("the C++ example built with pkg-config" "" ${CXX} -std=c++17 -o "${root}/pc-player"
    "${doc}/examples/cpp_player/draw_player.cpp" ${pc_flags})
expect("the pkg-config example's game" "${result}"
    curling-match --ends 1 --seed 6 "'${root}/pc-player'" curling-player)

# The Python example: the package is in the prefix's user site.
if(PYTHON)
    set(path "PYTHONUSERBASE=${root}" ${path})
    expect("the Python example's game" "${result}"
        curling-match --ends 1 --seed 5 "${PYTHON} '${doc}/examples/sampling_player.py'"
        curling-player)
endif()
file(REMOVE_RECURSE ${PREFIX})
