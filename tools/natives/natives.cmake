# The script natives are declared once, in java/interface/<Class>.natives:
# mknatives makes the Java classes of the script interface (into the build
# folder, so no copy in the tree can drift from the declarations) and the
# registration rows the game's tables include. The tool is built first, with
# the host's compiler, and runs whenever a declaration changes.
add_executable(mknatives ${CMAKE_SOURCE_DIR}/tools/natives/mknatives.cpp)
file(GLOB CORVANE_NATIVES_DECLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/interface/*.natives)
set(CORVANE_NATIVES_JAVA_DIR ${CMAKE_BINARY_DIR}/generated/java/interface)
set(CORVANE_NATIVES_ROWS_DIR ${CMAKE_BINARY_DIR}/generated/scriptNatives)
file(MAKE_DIRECTORY ${CORVANE_NATIVES_JAVA_DIR} ${CORVANE_NATIVES_ROWS_DIR})
set(natives_java)
set(natives_rows)
foreach(decl IN LISTS CORVANE_NATIVES_DECLS)
  get_filename_component(cls ${decl} NAME_WE)
  list(APPEND natives_java ${CORVANE_NATIVES_JAVA_DIR}/${cls}.java)
  # The tables a file fills are known here by its table lines; a new one
  # configures again (the glob above and this read are configure inputs).
  file(STRINGS ${decl} table_lines REGEX "^table ")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${decl})
  foreach(line IN LISTS table_lines)
    string(REGEX REPLACE "^table +([A-Za-z_0-9]+).*" "\\1" table "${line}")
    list(APPEND natives_rows ${CORVANE_NATIVES_ROWS_DIR}/${table}.inc)
  endforeach()
endforeach()
set(CORVANE_NATIVES_JAVA ${natives_java} CACHE INTERNAL "")
set(natives_stamp ${CMAKE_BINARY_DIR}/generated/natives.stamp)
add_custom_command(OUTPUT ${natives_stamp}
  BYPRODUCTS ${natives_java} ${natives_rows}
  COMMAND mknatives ${CORVANE_NATIVES_JAVA_DIR} ${CORVANE_NATIVES_ROWS_DIR} ${CORVANE_NATIVES_DECLS}
  COMMAND ${CMAKE_COMMAND} -E touch ${natives_stamp}
  DEPENDS mknatives ${CORVANE_NATIVES_DECLS}
  COMMENT "Script natives from java/interface/*.natives" VERBATIM)
add_custom_target(corvane_natives DEPENDS ${natives_stamp})
add_dependencies(corvane_game corvane_natives)
# Public: the tests read the rows as the game has them.
target_include_directories(corvane_game PUBLIC ${CMAKE_BINARY_DIR}/generated)
