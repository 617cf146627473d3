find_package(PkgConfig REQUIRED)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ADPLUG REQUIRED IMPORTED_TARGET adplug)
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
# The show maker: libvips (C++ API) reads and resizes pictures, libimagequant
# makes their 256-colour tables.
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips-cpp)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
# The MIDI converter reads MIDI files with portsmf's event reader.
pkg_check_modules(PORTSMF REQUIRED IMPORTED_TARGET portSMF)
# The video export: FFmpeg's libraries, with libx264, libvpx and libopus
# behind libavcodec.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
if(TAMBRIX_SDL)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
if(TAMBRIX_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TAMBRIX_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The 8x16 console font from which the text-mode font and the show's screen
# font are made at build time.
set(TAMBRIX_CONSOLE_FONT "/usr/share/consolefonts/Lat15-VGA16.psf.gz"
    CACHE FILEPATH "8x16 PSF console font (console-setup-linux)")
# The text mode's font needs the most of code page 437's drawing characters.
set(TAMBRIX_TEXT_FONT "/usr/share/consolefonts/Uni2-VGA16.psf.gz"
    CACHE FILEPATH "8x16 PSF console font for the BIOS text mode (console-setup-linux)")
# The Greek letters of the screen font.
set(TAMBRIX_GREEK_FONT "/usr/share/consolefonts/Greek-VGA16.psf.gz"
    CACHE FILEPATH "8x16 PSF console font with Greek letters (console-setup-linux)")
if(NOT EXISTS "${TAMBRIX_CONSOLE_FONT}" OR NOT EXISTS "${TAMBRIX_TEXT_FONT}" OR NOT EXISTS "${TAMBRIX_GREEK_FONT}")
  message(FATAL_ERROR "console font ${TAMBRIX_CONSOLE_FONT} is missing: run scripts/setup")
endif()
