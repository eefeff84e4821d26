# The sample templates, built by tools/mkkot from their source into the
# standard template file the templates category finds first.
set(kot_src ${CMAKE_CURRENT_SOURCE_DIR}/sources/global.kot.txt)
set(kot_out ${CORVANE_GAMEDATA}/Misc/Templates/global.kot)
add_custom_command(OUTPUT ${kot_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Misc/Templates
  COMMAND mkkot ${kot_src} ${kot_out}
  DEPENDS mkkot ${kot_src} VERBATIM)
add_custom_target(corvane_data_templates DEPENDS ${kot_out})
add_dependencies(corvane_data corvane_data_templates)
