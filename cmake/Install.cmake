# Installing the Linux desktop edition like a desktop program (preset
# linux-x11): `make install` (PREFIX, DESTDIR) and `make package` (a Debian
# package by CPack, its dependencies computed by dpkg-shlibdeps).
#   bin/quorvel
#   share/applications/quorvel.desktop            the launcher (packaging/)
#   share/icons/hicolor/NxN/apps/quorvel.png      from resources/Quorvel.ico, the tray icon's file
#   share/man/man1/quorvel.1.gz                   packaging/quorvel.1

include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# An installed copy keeps its settings in the user's configuration folder:
# the folder it is installed into counts as a system folder.
target_compile_definitions(quorvel_platform_x11 PRIVATE QUORVEL_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")

set(QUORVEL_ICON_SIZES 32 64 128 256)
set(QUORVEL_ICONS)
foreach(size IN LISTS QUORVEL_ICON_SIZES)
  math(EXPR scale "${size} / 32")
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/quorvel.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/ico_to_png.py
            ${CMAKE_SOURCE_DIR}/resources/Quorvel.ico ${scale} ${png}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/Quorvel.ico ${CMAKE_SOURCE_DIR}/packaging/ico_to_png.py
    VERBATIM)
  list(APPEND QUORVEL_ICONS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian installs manual pages compressed, without a time stamp in the gzip header.
set(QUORVEL_MAN ${CMAKE_BINARY_DIR}/quorvel.1.gz)
add_custom_command(OUTPUT ${QUORVEL_MAN}
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/quorvel.1 ${QUORVEL_MAN}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/quorvel.1
  VERBATIM)

add_custom_target(quorvel-desktop-files ALL DEPENDS ${QUORVEL_ICONS} ${QUORVEL_MAN})

install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORVEL_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arranges the windows of other programs from the tray")
set(CPACK_PACKAGE_DESCRIPTION "Quorvel stays in the system tray and tiles, cascades, minimizes, restores
and closes the windows of other programs on an X11 desktop. Its commands can
also be given from a key binding or a shell (quorvel tile), which is the way
in on desktops without a tray.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tray icon, the menus and the dialogs need Qt's X11 platform plugin,
# which no library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
