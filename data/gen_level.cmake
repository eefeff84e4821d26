# The sample levels, built by tools/mklevel from their sources into the
# folder the levels category searches ("Levels"), and their scenes, built
# by tools/mkscene into "Scenes". Every data/sources/<name>.txt (a name with
# no second extension) is a level, <name>.kil; every <name>.scene.txt is a
# scene, <name>.ksd: a level's own scene has the level's name, the sample
# chronicle's locations name theirs. A source added there is built with the
# rest (cmake sees it on the next build).
file(GLOB source_texts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sources/*.txt)
set(level_outputs)
foreach(src IN LISTS source_texts)
  get_filename_component(file ${src} NAME)
  get_filename_component(name ${src} NAME_WE)
  if(file STREQUAL "${name}.txt")
    set(out ${CORVANE_GAMEDATA}/Levels/${name}.kil)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Levels
      COMMAND mklevel ${src} ${out}
      DEPENDS mklevel ${src} VERBATIM)
    list(APPEND level_outputs ${out})
  elseif(file STREQUAL "${name}.scene.txt")
    set(out ${CORVANE_GAMEDATA}/Scenes/${name}.ksd)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Scenes
      COMMAND mkscene ${src} ${out}
      DEPENDS mkscene ${src} VERBATIM)
    list(APPEND level_outputs ${out})
  endif()
endforeach()
add_custom_target(corvane_data_levels DEPENDS ${level_outputs})
add_dependencies(corvane_data corvane_data_levels)
