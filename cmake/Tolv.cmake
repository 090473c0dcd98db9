include(GoogleTest)

# Shared compile settings for the project's own targets.
add_library(tolv_options INTERFACE)
target_compile_options(tolv_options INTERFACE -Wall -Wextra)
# Our code builds without warnings; CI turns any new one into a failure.
# System and package headers come in as system includes, so they are not ours to fix.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(tolv_werror_default ON)
else()
  set(tolv_werror_default OFF)
endif()
option(TOLV_WERROR "Treat compiler warnings in the project's own code as errors" ${tolv_werror_default})
# The GCC builds are the ones kept warning-free (scripts/test, run, bench);
# the clang build of the fuzz targets keeps its warnings as warnings.
if(TOLV_WERROR)
  target_compile_options(tolv_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Werror>)
endif()
target_include_directories(tolv_options INTERFACE ${PROJECT_SOURCE_DIR})
if(TOLV_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add its main.
  target_compile_options(tolv_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tolv_options INTERFACE -fsanitize=address,undefined)
elseif(TOLV_SANITIZE)
  target_compile_options(tolv_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tolv_options INTERFACE -fsanitize=address,undefined)
endif()

# tolv_library(<name> <folder> DEPS ...): a static library of every .cpp below
# the folder; an interface library while the folder has no sources yet.
# With FLAT, only the folder itself (its subfolders are libraries of their own).
function(tolv_library name folder)
  cmake_parse_arguments(ARG "FLAT" "" "DEPS" ${ARGN})
  if(ARG_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC tolv_options ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY TOLV_STATIC_LIBS ${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tolv_options ${ARG_DEPS})
  endif()
endfunction()

# Lets the libraries named call into one another.
function(tolv_link_cycle)
  foreach(a ${ARGN})
    get_target_property(type ${a} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      foreach(b ${ARGN})
        get_target_property(btype ${b} TYPE)
        if(NOT a STREQUAL b AND btype STREQUAL "STATIC_LIBRARY")
          target_link_libraries(${a} PUBLIC ${b})
        endif()
      endforeach()
      # Programs that link only part of the cycle may need several passes over it.
      set_property(TARGET ${a} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
    endif()
  endforeach()
endfunction()

# tolv_test(<name> <folder> DEPS ...): one GoogleTest program of every .cpp
# in the folder (recursively unless FLAT), run by CTest.
function(tolv_test name folder)
  cmake_parse_arguments(ARG "FLAT" "" "DEPS" ${ARGN})
  if(ARG_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/TestProcess.cpp)
  target_link_libraries(${name} PRIVATE tolv_options tolv_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  tolv_link_whole(${name})
  # CTest lists every case, so a skipped one shows as skipped, not as a passed
  # program. Each case runs in its own process with its own runtime folder
  # (tests/support/TestProcess.cpp).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT TOLV_HEADLESS=1 TIMEOUT 600)
endfunction()

# Classes register themselves from static initialisers, which the linker
# drops from an archive when nothing else in their file is referenced. A
# program therefore takes every object of every project library (each
# archive once, ahead of the normal link, so the cycles add nothing twice).
function(tolv_link_whole target)
  get_property(libs GLOBAL PROPERTY TOLV_STATIC_LIBS)
  set(files)
  foreach(lib ${libs})
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${libs})
  target_link_options(${target} PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive)
  if(libs)
    add_dependencies(${target} ${libs})
  endif()
endfunction()
