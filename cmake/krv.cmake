# Shared build settings of the project.

# All of the system's narrow strings are CP932 bytes, as in the files it reads and writes.
set(KRV_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=CP932)

add_library(krv_options INTERFACE)
target_compile_options(krv_options INTERFACE ${KRV_CHARSET_FLAGS} -Wall -Wextra -Wno-unused-parameter)
target_include_directories(krv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_include_directories(krv_options BEFORE INTERFACE ${PROJECT_SOURCE_DIR}/cmake/cp932-compat)
if(KRV_SANITIZE)
  target_compile_options(krv_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(krv_options INTERFACE -fsanitize=address,undefined)
  # A sanitizer report needs only the line tables for its file:line; the full debug information
  # makes the test build much slower on a small machine. -DKRV_SANITIZE_DEBUG_INFO=-g gives it back.
  set(KRV_SANITIZE_DEBUG_INFO -g1 CACHE STRING "Debug information of the sanitizer build")
  target_compile_options(krv_options INTERFACE ${KRV_SANITIZE_DEBUG_INFO})
endif()
if(KRV_TSAN)
  target_compile_options(krv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(krv_options INTERFACE -fsanitize=thread)
endif()

# lld links the many test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KRV_HAVE_LLD)
if(KRV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Adds the listed sub-folders of the current folder that have a CMakeLists.txt.
function(krv_add_existing_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, so that a new folder needs
# no edit of its parent.
function(krv_add_all_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A library whose sources are every .cpp under its folder: krv_glob_library(name DEPENDS ...)
function(krv_glob_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  krv_library(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
endfunction()

# A library of one layer: krv_library(name SOURCES ... DEPENDS ...)
function(krv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC krv_options ${ARG_DEPENDS})
endfunction()

# A GoogleTest executable registered with ctest: krv_test(name SOURCES ... DEPENDS ... [TIMEOUT s]);
# each of its tests may run for TIMEOUT seconds (300 unless given).
function(krv_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Each test process runs with a runtime folder of its own (see the source for why).
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/private_runtime_dir.cpp)
  target_link_libraries(${name} PRIVATE krv_options ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# A Google Benchmark executable: krv_bench(name SOURCES ... DEPENDS ...)
function(krv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE krv_options ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A build-time tool that draws pictures into the program folder's bmp folder:
# krv_picture_tool(<target> TOOL <executable> SOURCES ... [CANVAS] [LIBRARIES ...] [OPTIONS ...]
#                  [DEPENDS ...] COMMENT <text>). CANVAS adds the sample pictures' small BMP canvas.
function(krv_picture_tool target)
  cmake_parse_arguments(ARG "CANVAS" "TOOL;COMMENT" "SOURCES;LIBRARIES;OPTIONS;DEPENDS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_CANVAS)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tools/pictures/canvas.cpp)
  endif()
  add_executable(${ARG_TOOL} ${sources})
  if(ARG_CANVAS)
    target_include_directories(${ARG_TOOL} PRIVATE ${PROJECT_SOURCE_DIR}/tools/pictures)
  endif()
  if(ARG_LIBRARIES)
    target_link_libraries(${ARG_TOOL} PRIVATE ${ARG_LIBRARIES})
  endif()
  if(ARG_OPTIONS)
    target_compile_options(${ARG_TOOL} PRIVATE ${ARG_OPTIONS})
  endif()
  set_target_properties(${ARG_TOOL} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KRV_BIN_DIR}/bmp
    COMMAND ${ARG_TOOL} ${KRV_BIN_DIR}/bmp
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARG_TOOL} ${ARG_DEPENDS}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
