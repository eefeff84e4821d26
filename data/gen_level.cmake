# The sample levels, built by tools/mklevel from their sources into the
# folder the levels category searches ("Levels"), and their scenes, built
# by tools/mkscene into "Scenes".
set(level_outputs)
foreach(name level01 level02)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/sources/${name}.txt)
  set(out ${CORVANE_GAMEDATA}/Levels/${name}.kil)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Levels
    COMMAND mklevel ${src} ${out}
    DEPENDS mklevel ${src} VERBATIM)
  list(APPEND level_outputs ${out})
endforeach()
# The scenes, from <name>.scene.txt, into the scenes folder: a level's own
# scene has the level's name; the sample chronicle's locations name theirs.
foreach(name level01 hall crypt)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/sources/${name}.scene.txt)
  set(out ${CORVANE_GAMEDATA}/Scenes/${name}.ksd)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Scenes
    COMMAND mkscene ${src} ${out}
    DEPENDS mkscene ${src} VERBATIM)
  list(APPEND level_outputs ${out})
endforeach()
add_custom_target(corvane_data_levels DEPENDS ${level_outputs})
add_dependencies(corvane_data corvane_data_levels)
