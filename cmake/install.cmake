# What `cmake --install` puts in place (folders in cmake/install_dirs.cmake):
# the game, its data files, the menu entry with its icons and AppStream
# metainfo, the manual page and the player's guide.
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
# The player's guide, which the manual page names.
install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
