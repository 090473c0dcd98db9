# cmake -DRUNTREE=<run tree> -DPACKED=<packed tree> -DZIP=<zip> -P PackRunTree.cmake
#
# Makes the run tree as a shipped game has it: every package folder of the
# program folder packed into an archive ("input" into "data.dat", the start-up
# archive, any other folder into its name + ".dat"), ZIP archives written by
# Info-ZIP's zip with names relative to the folder ('/' separators, no folder
# entries). Everything else is copied as it is. An archive is made again only
# when its folder's files changed.
foreach(var RUNTREE PACKED ZIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PackRunTree.cmake: ${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${PACKED}/game)

# The tree's root (the files read one level up) and the program folder's own files.
file(GLOB root_entries LIST_DIRECTORIES true RELATIVE ${RUNTREE} ${RUNTREE}/*)
foreach(entry ${root_entries})
  if(NOT entry STREQUAL "game")
    file(COPY ${RUNTREE}/${entry} DESTINATION ${PACKED})
  endif()
endforeach()

file(GLOB game_entries LIST_DIRECTORIES true RELATIVE ${RUNTREE}/game ${RUNTREE}/game/*)
foreach(entry ${game_entries})
  set(source ${RUNTREE}/game/${entry})
  if(NOT IS_DIRECTORY ${source})
    file(COPY ${source} DESTINATION ${PACKED}/game)
    continue()
  endif()
  if(entry STREQUAL "input")
    set(archive ${PACKED}/game/data.dat)
  else()
    set(archive ${PACKED}/game/${entry}.dat)
  endif()
  # The run tree is copied afresh on every build, so times say nothing: an
  # archive is made again when the names or contents of its folder changed.
  file(GLOB_RECURSE members RELATIVE ${source} ${source}/*)
  list(SORT members)
  set(listing "")
  foreach(member ${members})
    file(MD5 ${source}/${member} sum)
    string(APPEND listing "${member} ${sum}\n")
  endforeach()
  set(state ${PACKED}.state/${entry}.txt)
  set(stale TRUE)
  if(EXISTS ${archive} AND EXISTS ${state})
    file(READ ${state} previous)
    if(previous STREQUAL listing)
      set(stale FALSE)
    endif()
  endif()
  if(stale)
    file(REMOVE ${archive}.tmp)
    execute_process(COMMAND ${ZIP} -q -r -X -D ${archive}.tmp .
                    WORKING_DIRECTORY ${source} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      file(REMOVE ${archive}.tmp)
      message(FATAL_ERROR "PackRunTree.cmake: zip could not pack ${source} (exit ${result})")
    endif()
    file(RENAME ${archive}.tmp ${archive})
    file(WRITE ${state} "${listing}")
  endif()
endforeach()
