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
    corvane_data_build(mklevel ${src} Levels ${out})
    list(APPEND level_outputs ${out})
  elseif(file STREQUAL "${name}.scene.txt")
    set(out ${CORVANE_GAMEDATA}/Scenes/${name}.ksd)
    corvane_data_build(mkscene ${src} Scenes ${out})
    list(APPEND level_outputs ${out})
  endif()
endforeach()
add_custom_target(corvane_data_levels DEPENDS ${level_outputs})
add_dependencies(corvane_data corvane_data_levels)
