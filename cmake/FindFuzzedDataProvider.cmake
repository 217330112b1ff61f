# Finds FuzzedDataProvider.h, the self-contained header that ships with
# clang's runtime (Debian's libclang-rt-14-dev), for the fuzz targets and
# for the replay of their inputs in a build by any compiler. Sets
# FuzzedDataProvider_FOUND and FUZZED_DATA_PROVIDER_INCLUDE_DIR, the folder
# that holds fuzzer/FuzzedDataProvider.h; -DFUZZED_DATA_PROVIDER_INCLUDE_DIR=...
# names another.
#
# The header lives in clang's resource folder, which clang itself names.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_fdp_clang ${CMAKE_CXX_COMPILER})
else()
    find_program(FUZZED_DATA_PROVIDER_CLANG NAMES clang clang-14 DOC "clang, asked for its resource folder")
    set(_fdp_clang ${FUZZED_DATA_PROVIDER_CLANG})
endif()
set(_fdp_hints "")
if(_fdp_clang)
    execute_process(COMMAND ${_fdp_clang} -print-resource-dir
                    OUTPUT_VARIABLE _fdp_resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _fdp_status ERROR_QUIET)
    if(_fdp_status EQUAL 0)
        set(_fdp_hints ${_fdp_resource_dir}/include)
    endif()
endif()

find_path(FUZZED_DATA_PROVIDER_INCLUDE_DIR
    NAMES fuzzer/FuzzedDataProvider.h
    HINTS ${_fdp_hints}
    DOC "Folder holding fuzzer/FuzzedDataProvider.h (clang's resource include folder)"
    NO_CMAKE_FIND_ROOT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(FuzzedDataProvider
    REQUIRED_VARS FUZZED_DATA_PROVIDER_INCLUDE_DIR
    REASON_FAILURE_MESSAGE
        "the fuzz targets and their replay tests need clang and libclang-rt-14-dev (scripts/install-deps base)")
unset(_fdp_clang)
unset(_fdp_hints)
unset(_fdp_resource_dir)
unset(_fdp_status)
