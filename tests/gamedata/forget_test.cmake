# A scene, a tree file and a script taken out of the sources go from the game
# data the next build leaves, and nothing the build did not make goes with
# them. Before, they stayed there, and the game went on finding them.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

file(REMOVE_RECURSE ${WORK})
set(data ${WORK}/gamedata)
set(list ${WORK}/gamedata-made.txt)
include(${SOURCE}/data/forget.cmake)

# The first build: two scenes and a string table made; a saved game and the
# options written by the game, and a file of a build from before any list.
set(made ${data}/Scenes/hall.ksd ${data}/Scenes/crypt.ksd ${data}/Strings/game.kls)
foreach(f IN LISTS made ITEMS ${data}/Saves/slot1.ksg ${data}/options.ini ${data}/Scenes/old.ksd)
  file(WRITE ${f} "x")
endforeach()
corvane_data_forget(${list} ${made})
foreach(f IN LISTS made ITEMS ${data}/Saves/slot1.ksg ${data}/options.ini ${data}/Scenes/old.ksd)
  expect_exists(${f})
endforeach()

# The crypt's scene and the string table taken out, a new scene added.
file(WRITE ${data}/Scenes/niche.ksd "x")
corvane_data_forget(${list} ${data}/Scenes/hall.ksd ${data}/Scenes/niche.ksd)
expect_gone(${data}/Scenes/crypt.ksd)
expect_gone(${data}/Strings/game.kls)
foreach(f hall.ksd niche.ksd old.ksd)
  expect_exists(${data}/Scenes/${f})
endforeach()
expect_exists(${data}/Saves/slot1.ksg)
expect_exists(${data}/options.ini)

# A configure that changes nothing removes nothing.
corvane_data_forget(${list} ${data}/Scenes/hall.ksd ${data}/Scenes/niche.ksd)
expect_exists(${data}/Scenes/hall.ksd)
expect_exists(${data}/Scenes/niche.ksd)

# The scripts' classes are cleared before they are compiled again: a class
# (and its inner classes) whose source went is not left; the interface's
# folder below and other files stay.
set(codex ${data}/codex)
foreach(f SampleHall.class SampleGone.class "SampleGone$1.class" system/Codex.class README.txt)
  file(WRITE ${codex}/${f} "x")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${codex} -P ${SOURCE}/java/clearClasses.cmake RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clearClasses.cmake failed: ${rc}")
endif()
expect_gone(${codex}/SampleHall.class)
expect_gone(${codex}/SampleGone.class)
expect_gone("${codex}/SampleGone$1.class")
expect_exists(${codex}/system/Codex.class)
expect_exists(${codex}/README.txt)
file(REMOVE_RECURSE ${WORK})
