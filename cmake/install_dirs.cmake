# The folders of an installed game, those of a desktop game: the program in
# <prefix>/games, its data in <prefix>/share/games/quorva. The game itself
# looks for its data there when it runs outside a data folder.
include(GNUInstallDirs)
set(QUORVA_INSTALL_GAMESDIR "games" CACHE STRING "Where the game is installed, below the prefix")
set(QUORVA_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/quorva" CACHE STRING
    "Where the game's data files are installed, below the prefix")
set(QUORVA_INSTALLED_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${QUORVA_INSTALL_GAMEDATADIR}")
set(QUORVA_INSTALLED_GAME "${CMAKE_INSTALL_PREFIX}/${QUORVA_INSTALL_GAMESDIR}/quorva")

