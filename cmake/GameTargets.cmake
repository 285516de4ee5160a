# Helpers that every folder's CMakeLists.txt uses, so that adding a source file needs no edit.

set_property(GLOBAL PROPERTY GAME_LIBRARIES "")

# game_library(<name> [SOURCES extra files...] [DEPS libs...] [PRIVATE_DEPS libs...])
# Builds every .cpp of the calling folder (not of its subfolders) into the static library game_<name>.
function(game_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  add_library(game_${name} STATIC ${srcs})
  target_include_directories(game_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(game_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY GAME_LIBRARIES game_${name})
endfunction()

# game_packaged_program(<target>)
# Marks a program as a packaged build: it links the build features with "template" on (it
# reads only the shipped content caches, and a launcher installs itself).
function(game_packaged_program target)
  set_target_properties(${target} PROPERTIES GAME_PACKAGED ON)
endfunction()

# game_tests(<name> [DEPS libs...] [SOURCES files...] [EXCLUDE files...] [ONLY_SOURCES]
#            [LABEL label] [ENVIRONMENT VAR=value...] [ASAN_OPTIONS_ADDED options])
# Builds every .cpp of the calling folder (less EXCLUDE, or only SOURCES with ONLY_SOURCES) into
# the test program test_<name>, labelled <name> (or LABEL), run with ENVIRONMENT set.
# ASAN_OPTIONS_ADDED ("a=1:b=0") goes after the run's own ASAN_OPTIONS, which stay in force
# for every option it does not name.
function(game_tests name)
  cmake_parse_arguments(ARG "ONLY_SOURCES" "LABEL;ASAN_OPTIONS_ADDED" "DEPS;SOURCES;EXCLUDE;ENVIRONMENT"
                        ${ARGN})
  set(srcs "")
  if(NOT ARG_ONLY_SOURCES)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(APPEND srcs ${ARG_SOURCES})
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${ARG_EXCLUDE})
  endif()
  if(NOT srcs)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  string(REPLACE "/" "_" exe "test_${name}")
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                            GAME_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(props LABELS ${ARG_LABEL})
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_ASAN_OPTIONS_ADDED)
    list(APPEND props ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${ARG_ASAN_OPTIONS_ADDED}")
  endif()
  gtest_discover_tests(${exe} PROPERTIES ${props} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
