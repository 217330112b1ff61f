# `cmake --install` puts the programs and the simulator library side by side
# in the prefix's bin/: the player loads CurlingSimulator.dll from its own
# folder, so nothing needs a library path.
include(GNUInstallDirs)
foreach(program curling-player curling-player-search curling-match)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
if(TARGET CurlingSimulator)
    # A shared library on Linux, a DLL (a runtime file) on Windows; either
    # way beside the player, and no import library.
    install(TARGETS CurlingSimulator
        LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE EXCLUDE_FROM_ALL)
endif()

# For C++ authors: the library's C header, a CMake package
# (find_package(CurlingSimulator) gives the imported target
# CurlingSimulator::CurlingSimulator) and a pkg-config file
# (curling-simulator). The library stays in bin/, beside the player, so both
# point there and link it by its full name; a program built with either finds
# it at run time through the path they add (RPATH).
install(FILES ${PROJECT_SOURCE_DIR}/physics/include/curling/curling_simulator.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/curling)
if(TARGET CurlingSimulator AND NOT WIN32)
    set(curling_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/CurlingSimulator)
    # The way up from the package's folder to the prefix, so the installed
    # package works wherever the prefix is moved.
    file(RELATIVE_PATH curling_up /p/${curling_cmake_dir} /p)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/CurlingSimulatorConfig.cmake.in
        ${PROJECT_BINARY_DIR}/CurlingSimulatorConfig.cmake @ONLY)
    include(CMakePackageConfigHelpers)
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/CurlingSimulatorConfigVersion.cmake
        VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/CurlingSimulatorConfig.cmake
        ${PROJECT_BINARY_DIR}/CurlingSimulatorConfigVersion.cmake
        DESTINATION ${curling_cmake_dir})
    # The pkg-config file finds the prefix from its own folder (pcfiledir),
    # so it too works wherever the prefix is moved, and holds no path that
    # pkg-config would have to quote. Made here, so installing writes
    # nothing into the build tree.
    file(RELATIVE_PATH curling_pc_up /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
    string(REGEX REPLACE "/$" "" curling_pc_up "${curling_pc_up}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/curling-simulator.pc.in
        ${PROJECT_BINARY_DIR}/curling-simulator.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/curling-simulator.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# The cluster script with the programs; the documents and the examples the
# README uses.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/cluster-match DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The start positions a match can be played from (curling-match --positions).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/referee/positions/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/curling/positions)

# The Python package where Python looks for a prefix's packages: under
# ~/.local, its user site (lib/python3.N/site-packages); elsewhere the same
# folder, for PYTHONPATH (or PYTHONUSERBASE=prefix).
if(TARGET _physics)
    if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
        set(Python3_EXECUTABLE /usr/bin/python3)
    endif()
    find_package(Python3 COMPONENTS Interpreter QUIET)
    set(CURLING_PYTHON_INSTALL_DIR
        "${CMAKE_INSTALL_LIBDIR}/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages"
        CACHE STRING "Where cmake --install puts the Python package curling, under the prefix")
    install(TARGETS _physics LIBRARY DESTINATION ${CURLING_PYTHON_INSTALL_DIR}/curling)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/curling/ DESTINATION ${CURLING_PYTHON_INSTALL_DIR}/curling
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
endif()
