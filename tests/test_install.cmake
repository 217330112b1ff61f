# Installs the build into a fresh prefix and plays a one-end game there with
# the bare command names, as the README's examples run them after installing.
# -DBUILD_DIR=<build folder> -DPREFIX=<scratch folder> -DINSTALLED=<files in bin/, comma-separated>
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
string(REPLACE "," ";" INSTALLED "${INSTALLED}")
foreach(file ${INSTALLED})
    if(NOT EXISTS ${PREFIX}/bin/${file})
        message(FATAL_ERROR "not installed: bin/${file}")
    endif()
endforeach()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PATH=${PREFIX}/bin:/usr/bin:/bin
        curling-match --ends 1 --seed 5 curling-player curling-player
    WORKING_DIRECTORY ${PREFIX}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${PREFIX})
if(NOT status EQUAL 0 OR NOT out MATCHES "Result: (A|B) wins|Result: draw")
    message(FATAL_ERROR "installed game failed (${status}):\n${out}\n${err}")
endif()
