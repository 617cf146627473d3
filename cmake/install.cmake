# What `cmake --install` puts where, in the places the FHS and Debian expect,
# and the Debian package made of the same (cpack -G DEB; scripts/package).
# Every program finds its files relative to where it lies: PREFIX/bin/X
# reads PREFIX/share/tambrix.
include(GNUInstallDirs)

set(tambrix_programs tambrix tambrix-export tambrix-make tambrix-midi2cmf tambrix-lists tambrix-cmf-info)
install(TARGETS ${tambrix_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAMBRIX_BANK_DIR}/GENMIDI.op2 DESTINATION ${CMAKE_INSTALL_DATADIR}/tambrix)
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tambrix/demo)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
# Who answers for the package: its Maintainer and the changelog's signer.
set(TAMBRIX_PACKAGE_MAINTAINER "TAMBRIX developers <tambrix@example.org>"
    CACHE STRING "The Debian package's maintainer, as NAME <ADDRESS>")
set(staged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged})

# The manual pages, written by each program from its own table of options
# (--manual-page), the table its --help and its parsing read too, so that
# page and program cannot tell different stories; tambrix-export, which
# takes tambrix's options, shares tambrix's page. The page's date is the
# release's (SOURCE_DATE_EPOCH), not the build's.
set(pages)
foreach(program tambrix tambrix-make tambrix-midi2cmf tambrix-lists tambrix-cmf-info)
  set(page ${staged}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1798243200 sh -c "\"$1\" --manual-page > \"$2\"" sh
            $<TARGET_FILE:${program}> ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${program}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  list(APPEND pages ${page}.gz)
endforeach()
add_custom_command(
  OUTPUT ${staged}/tambrix-export.1.gz
  COMMAND sh -c "echo '.so man1/tambrix.1' | gzip -9n > tambrix-export.1.gz"
  WORKING_DIRECTORY ${staged}
  VERBATIM)
list(APPEND pages ${staged}/tambrix-export.1.gz)

# The icon, drawn by our own tool from the demo's tambourine.
set(icons)
foreach(size 48 128)
  set(icon ${staged}/icon-${size}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND tambrix-icon ${size} ${icon}
    DEPENDS tambrix-icon
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tambrix.png)
endforeach()

# Debian's documents: the copyright of what we ship (ours, and the
# bank's licence as Freedoom's package gives it), the changelog, the
# bank's contributors.
configure_file(${packaging}/copyright.in ${staged}/copyright.head @ONLY)
configure_file(${packaging}/changelog.in ${staged}/changelog @ONLY)
add_custom_command(
  OUTPUT ${staged}/copyright ${staged}/changelog.gz ${staged}/GENMIDI.CREDITS.gz
  COMMAND sh -c "cat copyright.head \"$1\" > copyright" sh ${TAMBRIX_BANK_DIR}/GENMIDI.copyright
  COMMAND sh -c "gzip -9n < changelog > changelog.gz && gzip -9n < \"$1\" > GENMIDI.CREDITS.gz" sh
          ${TAMBRIX_BANK_DIR}/GENMIDI.CREDITS
  DEPENDS ${staged}/copyright.head ${staged}/changelog genmidi_bank
  WORKING_DIRECTORY ${staged}
  VERBATIM)
add_custom_target(install_files ALL DEPENDS ${pages} ${icons} ${staged}/copyright)

install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/tambrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/copyright ${staged}/changelog.gz ${staged}/GENMIDI.CREDITS.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: the same files under /usr, its dependencies from the
# binaries' libraries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tambrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TAMBRIX developers")
set(CPACK_PACKAGE_CONTACT "${TAMBRIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "musical slide show of pictures and FM songs")
# CPack puts the summary first; this is the rest, its paragraphs apart.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TAMBRIX shows a title screen and speaks a greeting, then plays every song of
a show on an emulated FM synthesiser (OPL2) while its picture fades in at
640x480 with 256 colours, and draws and speaks each song's title and
composer. It is a DOS program rebuilt for Linux on a virtual PC of its own.

The package holds the show (in a window with sound, or headless), its demo
show, tambrix-make (a show folder from photos in any common format and MIDI
or CMF songs), tambrix-midi2cmf with Freedoom's GENMIDI instrument bank,
tambrix-lists, tambrix-cmf-info, and the video export (MP4, Matroska or
WebM, with a chapter for every song).")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The speech driver's voices.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
