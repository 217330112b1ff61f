# The game's pictures: the replay page and the end diagrams.
#
# Included from report/CMakeLists.txt, it has the page's template (replay_page.html with replay_page.css and
# sheet_view.js and replay_page.js put in place of its /*STYLE*/ and /*SCRIPT*/ markers)
# embedded into a generated header. Run as a script (cmake -P) it writes
# that header: the page before and after its /*GAME_DATA*/ marker, each as an
# array of raw string literals short enough for any compiler. The script
# embeds other pages too: PAGE the template, STYLES and SCRIPTS the files put
# in place of the markers (in order, as a|b), NAME the arrays' prefix.

if(CMAKE_SCRIPT_MODE_FILE)
    file(READ ${PAGE} page)
    string(REPLACE "|" ";" STYLES "${STYLES}") # lists come as a|b, safe on any command line
    string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
    set(style "")
    foreach(file ${STYLES})
        file(READ ${file} text)
        string(APPEND style "${text}")
    endforeach()
    set(script "")
    foreach(file ${SCRIPTS})
        file(READ ${file} text)
        string(APPEND script "${text}")
    endforeach()
    foreach(marker STYLE SCRIPT GAME_DATA)
        string(FIND "${page}" "/*${marker}*/" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${PAGE} has no /*${marker}*/ marker")
        endif()
    endforeach()
    string(REPLACE "/*STYLE*/" "${style}" page "${page}")
    string(REPLACE "/*SCRIPT*/" "${script}" page "${page}")
    string(FIND "${page}" ")page\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${PAGE} holds the text )page\" that ends its literals")
    endif()
    string(FIND "${page}" "/*GAME_DATA*/" at)
    string(SUBSTRING "${page}" 0 ${at} head)
    math(EXPR after "${at} + 13")
    string(SUBSTRING "${page}" ${after} -1 tail)

    set(out "// Generated from ${PAGE} by replay_page.cmake; do not edit.\n")
    string(APPEND out "#pragma once\n#include <string_view>\nnamespace referee {\n")
    foreach(part head tail)
        string(TOUPPER ${part} name)
        string(APPEND out "inline constexpr std::string_view ${NAME}_${name}[] = {\n")
        string(LENGTH "${${part}}" length)
        set(from 0)
        while(from LESS length)
            string(SUBSTRING "${${part}}" ${from} 8000 chunk)
            string(APPEND out "R\"page(${chunk})page\",\n")
            math(EXPR from "${from} + 8000")
        endwhile()
        string(APPEND out "\"\"};\n")
    endforeach()
    string(APPEND out "} // namespace referee\n")
    file(WRITE ${OUT} "${out}")
    return()
endif()

set(page_dir ${CMAKE_CURRENT_SOURCE_DIR})
set(page_header ${CMAKE_CURRENT_BINARY_DIR}/generated/referee/report/replay_page_text.h)
add_custom_command(
    OUTPUT ${page_header}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page_dir}/replay_page.html
            -DSTYLES=${page_dir}/replay_page.css
            "-DSCRIPTS=${page_dir}/sheet_view.js|${page_dir}/replay_page.js"
            -DNAME=REPLAY_PAGE -DOUT=${page_header} -P ${page_dir}/replay_page.cmake
    DEPENDS ${page_dir}/replay_page.html ${page_dir}/replay_page.css ${page_dir}/sheet_view.js
            ${page_dir}/replay_page.js ${page_dir}/replay_page.cmake
    COMMENT "Embedding the replay page"
    VERBATIM)
target_sources(referee_report PRIVATE ${page_header})
target_include_directories(referee_report PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
