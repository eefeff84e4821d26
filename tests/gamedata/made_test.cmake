# Every file the build makes in the game data is named in the list of what
# it made, so that one whose source or list entry goes is removed at the next
# configure. Before, the fixed lists' models, materials, sounds, fonts and
# screen pictures were left out, and a dropped entry stayed in gamedata for
# the game to go on finding. The build's own graph says what it makes.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NINJA} -C ${BUILD} -t targets all
  OUTPUT_VARIABLE targets RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NINJA} -t targets failed: ${rc}")
endif()
file(STRINGS ${BUILD}/data/gamedata-made.txt made)
string(REPLACE "\n" ";" lines "${targets}")
set(count 0)
set(missing)
foreach(line IN LISTS lines)
  if(line MATCHES "^gamedata/([^:]+): CUSTOM_COMMAND$")
    math(EXPR count "${count} + 1")
    if(NOT "${GAMEDATA}/${CMAKE_MATCH_1}" IN_LIST made)
      list(APPEND missing ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(count LESS 100)
  message(FATAL_ERROR "the build graph names only ${count} game data files")
endif()
if(missing)
  list(LENGTH missing n)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "${n} files the build makes are not in ${BUILD}/data/gamedata-made.txt:\n  ${text}")
endif()
