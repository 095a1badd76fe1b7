# Where an installation puts each file. The build tree mirrors the installed
# layout (src/ puts the programs in place), so the app finds its catalogue,
# translations and run keeper relative to itself whether it runs from the
# build tree or from an installation.
include(GNUInstallDirs)
set(TARNWICK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tarnwick-setup)

# The launcher polkit knows is found by this absolute path, fixed from the
# install prefix: the app looks for it there and the polkit action names it.
set(TARNWICK_LAUNCHER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tarnwick-setup)
set(TARNWICK_LAUNCHER_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarnwick-setup/tarnwick-setup-launcher)
set(TARNWICK_KEEPER_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarnwick-setup/tarnwick-setup-keeper)
# The run keeper lies beside the launcher; the app finds it from where it lies
# itself. In a macOS bundle both executables sit in Contents/MacOS.
if(APPLE)
  set(TARNWICK_KEEPER_FROM_APP tarnwick-setup-keeper)
else()
  file(RELATIVE_PATH TARNWICK_KEEPER_FROM_APP ${CMAKE_INSTALL_FULL_BINDIR} ${TARNWICK_KEEPER_PATH})
endif()

# Files made in the build tree where an installation puts them: the polkit
# action, and the compressed manual page and changelog.
set(TARNWICK_POLICY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/polkit-1/actions/org.tarnwick.Setup.policy)
if(NOT APPLE)
  set(TARNWICK_MANUAL_PAGE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1/tarnwick-setup.1.gz)
  set(TARNWICK_CHANGELOG ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/doc/tarnwick-setup/changelog.gz)
endif()
