# The scripts' classes are put in place only when every source compiles: a
# slip in one leaves the game the classes it had, and the build fails. Before,
# the classes were cleared first and the game ran with no script at all
# until the sources compiled again.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)
function(compile expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DJAVAC=${JAVAC} -DDIR=${codex} -DSTAGE=${WORK}/stage
    -DSOURCES=${WORK}/src/Hall.java|${WORK}/src/Door.java -P ${SOURCE}/java/compileClasses.cmake
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
  if(expect STREQUAL "fails" AND rc EQUAL 0)
    message(FATAL_ERROR "a source with a slip compiled")
  elseif(expect STREQUAL "compiles" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the sources did not compile: ${said}")
  endif()
  set(said "${said}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(codex ${WORK}/gamedata/codex)
file(WRITE ${WORK}/src/Hall.java "public class Hall { Runnable r = new Runnable() { public void run() {} }; }\n")
file(WRITE ${WORK}/src/Door.java "public class Door { int open; }\n")
file(WRITE ${codex}/Gone.class "x")
file(WRITE ${codex}/system/Codex.class "x")
compile(compiles)
expect_exists(${codex}/Hall.class)
expect_exists("${codex}/Hall$1.class")
expect_exists(${codex}/Door.class)
expect_gone(${codex}/Gone.class)
expect_exists(${codex}/system/Codex.class)
file(READ ${codex}/Door.class before HEX)

# A slip in one source: the compiler says where, and every class stays.
file(WRITE ${WORK}/src/Door.java "public class Door { int open; boolean shut }\n")
compile(fails)
if(NOT said MATCHES "Door.java:1: error")
  message(FATAL_ERROR "the compiler's line is not told: ${said}")
endif()
foreach(f Hall.class "Hall$1.class" Door.class system/Codex.class)
  expect_exists("${codex}/${f}")
endforeach()
file(READ ${codex}/Door.class after HEX)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "Door.class changed")
endif()
expect_gone(${WORK}/stage)

# Mended, the new classes take the old ones' place.
file(WRITE ${WORK}/src/Hall.java "public class Hall {}\n")
file(WRITE ${WORK}/src/Door.java "public class Door { int open; boolean shut; }\n")
compile(compiles)
expect_gone("${codex}/Hall$1.class")
file(READ ${codex}/Door.class after HEX)
if(before STREQUAL after)
  message(FATAL_ERROR "Door.class is the one before")
endif()
file(REMOVE_RECURSE ${WORK})
