# cmake -DDIR=<folder> -P clearClasses.cmake: removes the compiled classes
# in the folder before its sources are compiled again, so a class whose
# source was taken out (or renamed) is not left for the game to find.
cmake_minimum_required(VERSION 3.25)
file(GLOB classes ${DIR}/*.class)
if(classes)
  file(REMOVE ${classes})
endif()
