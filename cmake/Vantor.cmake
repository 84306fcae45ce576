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
#
#   vantor_fuzz_target(<name> SOURCES ... [DEPS ...] [SEEDS <program target>] [CORPUS <folder>])
#     A libFuzzer program, built only with VANTOR_FUZZ=ON (clang). SEEDS names a program of the
#     same build that writes seed inputs into the folder given as its one argument; CORPUS a
#     folder of committed seed files. All fuzz targets build with the target "fuzz_targets", and
#     <build>/fuzz-targets.txt lists them for scripts/fuzz.sh.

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

function(vantor_fuzz_target name)
  if(NOT VANTOR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(Z "" "SEEDS;CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
  set(seeds "-")
  if(Z_SEEDS)
    add_dependencies(fuzz_targets ${Z_SEEDS})
    set(seeds "$<TARGET_FILE:${Z_SEEDS}>")
  endif()
  set(corpus "-")
  if(Z_CORPUS)
    get_filename_component(corpus ${Z_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTOR_FUZZ_TARGETS "${name}\t$<TARGET_FILE:${name}>\t${seeds}\t${corpus}")
endfunction()

# Writes <build>/fuzz-targets.txt: one line per fuzz target, "name<TAB>program<TAB>seed
# program or -<TAB>corpus folder or -". Called once, after every module folder.
function(vantor_write_fuzz_manifest)
  if(NOT VANTOR_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY VANTOR_FUZZ_TARGETS)
  set(text "")
  foreach(line ${targets})
    string(APPEND text "${line}\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-targets.txt CONTENT "${text}")
endfunction()
