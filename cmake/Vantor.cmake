# Helpers shared by every module folder.
#
#   vantor_module(<name> SOURCES ... [DEPS ...] [WHOLE_ARCHIVE])
#     One static library per module folder; headers are included from the repository root
#     ("runtime/core/string/ZString.h"). WHOLE_ARCHIVE keeps static registrations alive in
#     every program that links the module.
#
#   vantor_tests(<name> SOURCES ... [DEPS ...])
#     One GoogleTest program per module, registered with CTest.
#
#   vantor_folder_module(<name> [DEPS ...] [TEST_DEPS ...] [WHOLE_ARCHIVE])
#     The usual case: the library is every *.cpp of the folder, the test program every
#     tests/*.cpp (named <name>_tests). Several people can add files to such a folder without
#     touching its CMakeLists.txt.
#
#   vantor_benchmark(<name> SOURCES ... [DEPS ...])
#     A Google Benchmark program under bench/; built, never run by CTest.

function(vantor_module name)
  cmake_parse_arguments(M "WHOLE_ARCHIVE" "" "SOURCES;DEPS" ${ARGN})
  if(NOT M_SOURCES)
    # A module whose code is all in headers so far still gives its users a library to link.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no sources yet\n")
    endif()
    set(M_SOURCES ${empty})
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} Threads::Threads)
  if(M_WHOLE_ARCHIVE)
    set_property(TARGET ${name} PROPERTY VANTOR_WHOLE_ARCHIVE ON)
    add_library(${name}_whole INTERFACE)
    target_link_libraries(${name}_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  endif()
endfunction()

function(vantor_tests name)
  if(NOT VANTOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()

function(vantor_folder_module name)
  cmake_parse_arguments(F "WHOLE_ARCHIVE" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(F_WHOLE_ARCHIVE)
    vantor_module(${name} SOURCES ${sources} DEPS ${F_DEPS} WHOLE_ARCHIVE)
  else()
    vantor_module(${name} SOURCES ${sources} DEPS ${F_DEPS})
  endif()
  if(tests)
    vantor_tests(${name}_tests SOURCES ${tests} DEPS ${name} ${F_TEST_DEPS})
  endif()
endfunction()

function(vantor_benchmark name)
  if(NOT VANTOR_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

function(vantor_add_module_folders)
  foreach(root ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${root})
      continue()
    endif()
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS
         RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
    list(SORT lists)
    foreach(l ${lists})
      get_filename_component(dir ${l} DIRECTORY)
      string(REPLACE "/" "_" bin ${dir})
      add_subdirectory(${dir} ${PROJECT_BINARY_DIR}/${dir})
    endforeach()
  endforeach()
endfunction()
