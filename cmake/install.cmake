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
