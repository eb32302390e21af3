# What `cmake --install` puts in place: the game, its data files, the menu
# entry with its icons and AppStream metainfo, and the manual page. The
# folders are those of a desktop game: the program in <prefix>/games, its
# data in <prefix>/share/games/quorva.
include(GNUInstallDirs)
set(QUORVA_INSTALL_GAMESDIR "games" CACHE STRING "Where the game is installed, below the prefix")
set(QUORVA_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/quorva" CACHE STRING
    "Where the game's data files are installed, below the prefix")
# The installed game looks for its data there.
set(QUORVA_INSTALLED_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${QUORVA_INSTALL_GAMEDATADIR}")
set(QUORVA_INSTALLED_GAME "${CMAKE_INSTALL_PREFIX}/${QUORVA_INSTALL_GAMESDIR}/quorva")

install(TARGETS quorva RUNTIME DESTINATION ${QUORVA_INSTALL_GAMESDIR})
install(FILES ${QUORVA_DATA_FILES} DESTINATION ${QUORVA_INSTALL_GAMEDATADIR})

set(QUORVA_EXEC ${QUORVA_INSTALLED_GAME})
configure_file(${CMAKE_SOURCE_DIR}/desktop/quorva.desktop.in ${CMAKE_BINARY_DIR}/quorva.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quorva.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/org.example.quorva.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/quorva-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorva.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/quorva.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/docs/quorva.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
