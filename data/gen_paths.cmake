# Camera paths, built by tools/mkpath from every data/sources/<name>.path.txt
# into the folder the camera reads them from ("Paths"), under the name the
# scripts give.
file(GLOB path_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sources/*.path.txt)
set(path_outputs)
foreach(src IN LISTS path_sources)
  get_filename_component(name ${src} NAME_WE)
  set(out ${CORVANE_GAMEDATA}/Paths/${name})
  corvane_data_build(mkpath ${src} Paths ${out})
  list(APPEND path_outputs ${out})
endforeach()
add_custom_target(corvane_data_paths DEPENDS ${path_outputs})
add_dependencies(corvane_data corvane_data_paths)
