# The screen font's glyph table, made at build time from the console fonts:
# Latin from the console font, Greek from the Greek one, symbols from the
# text-mode font where neither has them.
set(SCREEN_FONT_CPP ${CMAKE_CURRENT_BINARY_DIR}/screen_font_table.cpp)
add_custom_command(
  OUTPUT ${SCREEN_FONT_CPP}
  COMMAND screen_font_gen ${SCREEN_FONT_CPP} ${TAMBRIX_CONSOLE_FONT} ${TAMBRIX_GREEK_FONT} ${TAMBRIX_TEXT_FONT}
  DEPENDS screen_font_gen ${TAMBRIX_CONSOLE_FONT} ${TAMBRIX_GREEK_FONT} ${TAMBRIX_TEXT_FONT}
  COMMENT "Making the screen font")
target_sources(tambrix_program PRIVATE ${SCREEN_FONT_CPP})
