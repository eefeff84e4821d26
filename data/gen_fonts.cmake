# The six default fonts the game screens name, rendered at build time from
# DejaVu (Debian's fonts-dejavu-core) by tools/mkfont, into the folder the
# interface category searches first ("Ui").
set(CORVANE_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu fonts")
set(CORVANE_FONTS
  "DefaultFont|DejaVuSans.ttf|12"
  "DefaultFont10|DejaVuSans.ttf|10"
  "DefaultFont15|DejaVuSans.ttf|15"
  "DefaultFont20|DejaVuSans.ttf|20"
  "morpheus15|DejaVuSerif-Bold.ttf|15"
  "morpheus20|DejaVuSerif-Bold.ttf|20")
set(font_outputs)
set(font_names)
foreach(font IN LISTS CORVANE_FONTS)
  string(REPLACE "|" ";" fields ${font})
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 size)
  set(src ${CORVANE_FONT_DIR}/${file})
  set(out ${CORVANE_GAMEDATA}/Ui/${name}.kfd)
  # A font not made now is still one of the list: one an earlier build made
  # stays.
  list(APPEND font_names ${out})
  if(NOT EXISTS ${src})
    message(WARNING "${src} is missing (install fonts-dejavu-core): ${name}.kfd is not made")
    continue()
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Ui
    COMMAND mkfont ${src} ${size} ${out}
    DEPENDS mkfont ${src} VERBATIM)
  list(APPEND font_outputs ${out})
endforeach()
if(font_outputs)
  add_custom_target(corvane_data_fonts DEPENDS ${font_outputs})
  add_dependencies(corvane_data corvane_data_fonts)
endif()
