# corvane_data_forget(LIST FILES...): the files of the game data a build made
# before and makes no longer, their source taken out of data/ or java/, are
# removed, so the game no longer finds them; LIST keeps the names made now
# for the next configure (run again when a source is added or removed). Only
# names a build made are ever removed: saved games and options in the tree
# stay, and so does anything of a build from before the list was kept.
function(corvane_data_forget list)
  set(now ${ARGN})
  if(EXISTS ${list})
    file(STRINGS ${list} before)
    foreach(f IN LISTS before)
      if(NOT f IN_LIST now)
        file(REMOVE ${f})
      endif()
    endforeach()
  endif()
  list(JOIN now "\n" text)
  file(WRITE ${list} "${text}\n")
endfunction()
