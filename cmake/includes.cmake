# Makes a library's includes part of its build: the library compiles only when every quoted include in its
# folder names its own folder or one listed in USES (check_includes.cmake). The check runs again whenever a
# file of the folder changes.
function(eightslices_check_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "USES")
  file(GLOB files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${arg_DIR}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${arg_DIR}/*.h")
  string(REPLACE ";" "|" file_list "${files}")
  string(REPLACE ";" "|" use_list "${arg_USES}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DFILES=${file_list}" "-DOWN=${arg_DIR}" "-DUSES=${use_list}" "-DLIBRARY=${target}"
            -P "${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake"
    COMMENT "Checking what ${target} includes"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_includes)
endfunction()
