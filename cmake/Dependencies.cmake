# Every library comes from Debian's packages (see scripts/install-deps).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)

# tolv_pkg(<alias> <pkg-config module...>) makes the imported target tolv::<alias>.
function(tolv_pkg alias)
  pkg_check_modules(TOLV_PKG_${alias} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  add_library(tolv::${alias} ALIAS PkgConfig::TOLV_PKG_${alias})
endfunction()

# Lua is linked from Debian's static archive (built position-independent):
# every call the engine makes into Lua is then a direct call, not one through
# the shared library's procedure table, and scripts call native code at
# every method.
pkg_check_modules(TOLV_PKG_lua REQUIRED lua5.1)
find_library(TOLV_LUA_ARCHIVE NAMES liblua5.1.a HINTS ${TOLV_PKG_lua_LIBRARY_DIRS} REQUIRED)
add_library(tolv::lua INTERFACE IMPORTED GLOBAL)
target_include_directories(tolv::lua INTERFACE ${TOLV_PKG_lua_INCLUDE_DIRS})
target_link_libraries(tolv::lua INTERFACE ${TOLV_LUA_ARCHIVE} m ${CMAKE_DL_LIBS})
tolv_pkg(png libpng)
tolv_pkg(jpeg libjpeg)
tolv_pkg(ogg ogg)
tolv_pkg(vorbis vorbisfile vorbis)
tolv_pkg(vorbisenc vorbisenc vorbis ogg)
tolv_pkg(theora theoradec)
tolv_pkg(theoraenc theoraenc theoradec ogg)
tolv_pkg(freetype freetype2)
tolv_pkg(fontconfig fontconfig)
tolv_pkg(openjp2 libopenjp2)
tolv_pkg(unibreak libunibreak)
tolv_pkg(sdl2 sdl2)

# Info-ZIP's zip packs the packed run tree's archives at build time.
find_program(TOLV_ZIP zip REQUIRED)

# TinyXML ships no pkg-config file.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(tolv::tinyxml INTERFACE IMPORTED GLOBAL)
target_include_directories(tolv::tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(tolv::tinyxml INTERFACE ${TINYXML_LIBRARY})
# Debian builds TinyXML with STL strings.
target_compile_definitions(tolv::tinyxml INTERFACE TIXML_USE_STL)

if(TOLV_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TOLV_BENCH)
  find_package(benchmark REQUIRED)
endif()
