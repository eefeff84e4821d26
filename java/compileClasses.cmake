# cmake -DJAVAC=<javac> -DDIR=<folder> -DSTAGE=<folder> -DSOURCES=<a.java|b.java|...>
#       [-DCLASSPATH=<folder>] [-DFLAGS=<flag|flag|...>] -P compileClasses.cmake
# Compiles the sources into a folder of their own and, only when every one
# compiles, puts their classes in place of the classes in DIR. A source with
# a slip stops the build with the compiler's lines and the game keeps the
# classes of the last sources that compiled; a class whose source was taken
# out (or renamed) is not left behind for the game to find.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" flags "${FLAGS}")
set(classpath)
if(CLASSPATH)
  set(classpath -cp ${CLASSPATH})
endif()
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE} ${DIR})
execute_process(COMMAND ${JAVAC} --release 17 ${flags} ${classpath} -d ${STAGE} ${sources} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE_RECURSE ${STAGE})
  message(FATAL_ERROR "the Java sources did not compile: ${DIR} keeps the classes it had")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${DIR} -P ${CMAKE_CURRENT_LIST_DIR}/clearClasses.cmake
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the classes in ${DIR} could not be cleared")
endif()
file(GLOB classes ${STAGE}/*.class)
if(classes)
  file(COPY ${classes} DESTINATION ${DIR})
endif()
file(REMOVE_RECURSE ${STAGE})
