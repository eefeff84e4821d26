# The fallback texture "dflt": a magenta and grey checkerboard that stands out
# wherever a material is missing.
set(dflt_out ${CORVANE_GAMEDATA}/Materials/dflt.tga)
add_custom_command(OUTPUT ${dflt_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Materials
  COMMAND mktga checker 64 64 8 FFFF00FF FF404040 ${dflt_out}
  DEPENDS mktga VERBATIM)
add_custom_target(corvane_data_dflt DEPENDS ${dflt_out})
add_dependencies(corvane_data corvane_data_dflt)
