# Finds GoogleTest's sources, for a build whose target has no GoogleTest
# library of its own (the Windows cross build: Debian ships GoogleTest for
# other targets as sources only). Sets GTestSource_FOUND and GTEST_SOURCE_DIR,
# the folder to add_subdirectory(); -DGTEST_SOURCE_DIR=... names another.
#
# The sources are the host's, not the target's, so the search is not rerooted
# into the cross toolchain's root.
find_path(GTEST_SOURCE_DIR
    NAMES googletest/src/gtest-all.cc
    PATH_SUFFIXES src/googletest
    DOC "GoogleTest's source folder (it holds googletest/ and googlemock/)"
    NO_CMAKE_FIND_ROOT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GTestSource
    REQUIRED_VARS GTEST_SOURCE_DIR
    REASON_FAILURE_MESSAGE "install Debian's googletest package (scripts/install-deps base)")
