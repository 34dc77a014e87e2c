# Run by the build (see eightslices_check_includes in cmake/includes.cmake) before a library compiles: every
# quoted include that names a folder must name the library's own folder or one of the folders it declared it
# uses. A backend folder (render/gl, audio/sdl, ...) is a folder of its own, so nothing reaches a backend
# without naming it.
#   FILES   the library's sources and headers, |-separated
#   OWN     the library's folder, relative to src/
#   USES    the folders it may include from, |-separated
#   LIBRARY the library's name, for the message
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" uses "${USES}")
list(APPEND uses "${OWN}")
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    get_filename_component(folder "${included}" DIRECTORY)
    if(folder STREQUAL "")
      continue()
    endif()
    if(NOT folder IN_LIST uses)
      string(APPEND faults "${file}: includes \"${included}\", but ${LIBRARY} may include only from ${USES}|${OWN}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  # One unwrapped line per fault (NOTICE prints as it is), then the failure.
  string(REPLACE "|" ", " faults "${faults}")
  string(STRIP "${faults}" faults)
  message(NOTICE "${faults}")
  message(FATAL_ERROR "${LIBRARY} includes what it may not use")
endif()
