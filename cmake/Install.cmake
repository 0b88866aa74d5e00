# What `cmake --install` puts under the prefix, all in the component "game": the program (its
# rule is in src/app), the asset pack where the program looks for it, the desktop entry and the
# icon. Saved data is not installed: the program keeps it under $XDG_DATA_HOME/vantrel.
include(GNUInstallDirs)

set(VANTREL_PACK_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/vantrel/assets)
# The program finds its pack from its own folder: the path from one install folder to the other.
file(RELATIVE_PATH VANTREL_PACK_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VANTREL_PACK_INSTALL_DIR})

function(plox_install_data)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${VANTREL_PACK_INSTALL_DIR}
          COMPONENT game)
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/vantrel.svg DESTINATION ${icons}/scalable/apps
          COMPONENT game)
  file(GLOB sizes RELATIVE ${CMAKE_SOURCE_DIR}/dist/icons ${CMAKE_SOURCE_DIR}/dist/icons/*)
  foreach(size IN LISTS sizes)
    install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/${size}/vantrel.png
            DESTINATION ${icons}/${size}/apps COMPONENT game)
  endforeach()
  # The entry names the program by its path, which is known only when installing (--prefix).
  # Bracket arguments keep the folders' names as they are, whatever characters they hold.
  install(CODE "
    set(VANTREL_DESKTOP_IN [==[${CMAKE_SOURCE_DIR}/dist/vantrel.desktop.in]==])
    set(VANTREL_DESKTOP_OUT [==[${CMAKE_BINARY_DIR}/dist/vantrel.desktop]==])
    set(VANTREL_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
    set(VANTREL_APPLICATIONS_DIR [==[${CMAKE_INSTALL_DATADIR}/applications]==])"
    COMPONENT game)
  install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake COMPONENT game)
endfunction()
