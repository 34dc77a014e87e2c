# The browser build (emcmake, from tools/web-build): the libraries come from the prefix tools/web-prefix built
# from Debian's sources (EIGHTSLICES_WEB_PREFIX), as the same targets the native build finds on the system.
# The media backends are linked into the game (a page cannot load a library), OpenGL is the browser's WebGL 2
# and the text's font is preloaded with the content.
if(NOT EIGHTSLICES_WEB_PREFIX OR NOT EXISTS "${EIGHTSLICES_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "EIGHTSLICES_WEB_PREFIX must name the web libraries' prefix: build with tools/web-build")
endif()
set(web_prefix "${EIGHTSLICES_WEB_PREFIX}")
set(EIGHTSLICES_WEB ON)

# Exceptions are part of the game's error handling (bad content, recordings, store).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM "${web_prefix}/include")
# What emscripten's libc++ lacks of C++20, in every C++ file (see the header).
set(web_compat "${PROJECT_SOURCE_DIR}/src/engine/core/web/compat")
include_directories(BEFORE SYSTEM "${web_compat}")
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${web_compat}/libcxx_compat.h>"
                    -Wno-deprecated-experimental-coroutine)

function(web_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;INCLUDES;DEFINES")
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM arg_FILES PREPEND "${web_prefix}/lib/")
  target_link_libraries(${target} INTERFACE ${arg_FILES})
  if(arg_INCLUDES)
    list(TRANSFORM arg_INCLUDES PREPEND "${web_prefix}/include/")
    target_include_directories(${target} SYSTEM INTERFACE ${arg_INCLUDES})
  endif()
  target_compile_definitions(${target} INTERFACE ${arg_DEFINES})
endfunction()

web_library(fmt::fmt FILES libfmt.a)
web_library(nlohmann_json::nlohmann_json)
web_library(glm::glm)
web_library(SQLite::SQLite3 FILES libsqlite3.a)
web_library(ZLIB::ZLIB FILES libz.a)
web_library(SDL2::SDL2 FILES libSDL2.a INCLUDES SDL2)
web_library(PkgConfig::Stb FILES libstb.a INCLUDES stb)
web_library(Bullet::Bullet FILES libBulletDynamics-float64.a libBulletCollision-float64.a libLinearMath-float64.a
            INCLUDES bullet DEFINES BT_USE_DOUBLE_PRECISION)
# The browser's WebGL 2 through emscripten's OpenGL ES 3 headers, behind the entry points the renderer asks
# libepoxy for.
add_library(PkgConfig::Epoxy INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::Epoxy INTERFACE "${PROJECT_SOURCE_DIR}/src/engine/render/gl/web")
add_library(PkgConfig::Fontconfig INTERFACE IMPORTED GLOBAL)
# One thread: the page runs on the browser's main thread.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
