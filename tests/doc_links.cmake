# Checks that every relative link of the project's documents resolves: the
# README, the changelog, the contributing guide and every page under docs/.
# A link's file must exist beside the page that names it, and a link's
# #anchor must name a heading of its target page, as the usual Markdown
# renderers turn headings into anchors. Links to the web are not followed.
# -DSOURCE_DIR=<the source tree>
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE pages ${SOURCE_DIR}/docs/*.md)
list(APPEND pages ${SOURCE_DIR}/README.md ${SOURCE_DIR}/CHANGELOG.md ${SOURCE_DIR}/CONTRIBUTING.md)

# The anchors of a page's headings: lower case, punctuation other than
# hyphens and underscores dropped, each blank a hyphen.
function(page_anchors page out)
    file(STRINGS ${page} headings REGEX "^#+ ")
    set(anchors "")
    foreach(heading IN LISTS headings)
        string(REGEX REPLACE "^#+ +" "" text "${heading}")
        string(TOLOWER "${text}" text)
        string(REGEX REPLACE "[^a-z0-9 _-]" "" text "${text}")
        string(REPLACE " " "-" text "${text}")
        list(APPEND anchors "${text}")
    endforeach()
    set(${out} "${anchors}" PARENT_SCOPE)
endfunction()

set(broken "")
foreach(page IN LISTS pages)
    file(READ ${page} text)
    # Code blocks hold commands and program output, not links; each fence
    # becomes one character that no page holds, so a block is one match.
    string(ASCII 1 fence)
    string(REPLACE "```" "${fence}" text "${text}")
    string(REGEX REPLACE "${fence}[^${fence}]*${fence}" "" text "${text}")
    # A list element with an unmatched bracket would not split, so the
    # bracket before a link's target goes first.
    string(ASCII 2 opening)
    string(REPLACE "](" "${opening}" text "${text}")
    string(REGEX MATCHALL "${opening}[^) ]+\\)|src=\"[^\"]+\"" links "${text}")
    get_filename_component(dir ${page} DIRECTORY)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${page})
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^${opening}|^src=\"|[)\"]$" "" target "${link}")
        if(target MATCHES "^[a-z]+:")
            continue()
        endif()
        set(file_part "${target}")
        set(anchor "")
        if(target MATCHES "#")
            string(REGEX REPLACE "#.*$" "" file_part "${target}")
            string(REGEX REPLACE "^[^#]*#" "" anchor "${target}")
        endif()
        if(file_part STREQUAL "")
            set(resolved ${page})
        else()
            get_filename_component(resolved "${dir}/${file_part}" ABSOLUTE)
        endif()
        if(NOT EXISTS "${resolved}")
            string(APPEND broken "  ${shown}: ${target} (no such file)\n")
            continue()
        endif()
        if(NOT anchor STREQUAL "")
            page_anchors(${resolved} anchors)
            if(NOT anchor IN_LIST anchors)
                string(APPEND broken "  ${shown}: ${target} (no such heading)\n")
            endif()
        endif()
    endforeach()
endforeach()

if(NOT broken STREQUAL "")
    message(FATAL_ERROR "broken links in the documents:\n${broken}")
endif()
