# The game as a web page in the build folder's top: index.html (with page.js and page.css beside it), the
# game's eightslices.js and .wasm, and eightslices.data, the content and the text's font preloaded into the
# page's file system. The same .js runs a headless game under node.
set(font /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf)
if(NOT EXISTS "${font}")
  message(FATAL_ERROR "${font} is missing: the page's text is set in it (Debian package fonts-comfortaa)")
endif()
set_target_properties(eightslices PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
target_link_options(eightslices PRIVATE
  -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS]
  # Browsers start sound only after a gesture: SDL's audio context resumes on the first one.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library_functions.json"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${font}@${font}")
set_property(TARGET eightslices APPEND PROPERTY LINK_DEPENDS ${font})
# The preloaded content is packed again when it changes.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/*")
set_property(TARGET eightslices APPEND PROPERTY LINK_DEPENDS ${content_files})
foreach(file index.html page.js page.css)
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/web/${file}" "${PROJECT_BINARY_DIR}/${file}" COPYONLY)
endforeach()
