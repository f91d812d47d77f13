# Shared build rules for every module: one static library per folder under src/,
# its unit tests in src/<module>/tests/, each test named "<module>.<Suite>.<Case>".

function(tavix_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    -fno-omit-frame-pointer)
  if(TAVIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TAVIX_SANITIZE STREQUAL "address")
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(TAVIX_SANITIZE STREQUAL "thread")
    # g++ 12 warns of uninitialized shared_ptr members inside variants only with this instrumentation.
    # -Wno-tsan: the loaders Qt generates for QML modules include its fence, which the sanitizer cannot model.
    # Here rather than in the tree's flags, so the build tools compile as in the main tree and hit its cache.
    target_compile_options(${target} PRIVATE -fsanitize=thread -Wno-maybe-uninitialized -Wno-tsan)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# tavix_module(NAME SOURCES ... [ALONE ...] DEPS ... [LIBS ...])
#   DEPS are other tavix modules (checked against the includes by tools/check_module_deps);
#   LIBS are outside libraries (Qt targets, spdlog, ...).
#   SOURCES are compiled in batches (cmake/TavixBatches.cmake); ALONE sources one by one.
function(tavix_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;ALONE;DEPS;LIBS" ${ARGN})
  tavix_batched_sources(${name} sources ${ARG_SOURCES} ALONE ${ARG_ALONE})
  add_library(${name} STATIC ${sources})
  # The files themselves, for rules that compile them another way (the fuzzers).
  set_property(TARGET ${name} PROPERTY TAVIX_SOURCES ${ARG_SOURCES} ${ARG_ALONE})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  tavix_compile_options(${name})
  set_property(TARGET ${name} PROPERTY TAVIX_DEPS ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TAVIX_MODULES ${name})
  _tavix_folder(folder)
  if(folder IN_LIST TAVIX_ONLY)
    tavix_wanted_target(${name})
  endif()
endfunction()

# _tavix_folder(OUT_VAR): the module folder under src/ the current CMakeLists.txt belongs to ("" outside src/).
function(_tavix_folder out_var)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^\\.\\.")
    set(folder "")
  endif()
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  set(${out_var} ${folder} PARENT_SCOPE)
endfunction()

# tavix_tests_wanted(OUT_VAR [PROGRAM name]): whether this build folder builds and runs the tests of the current
# module folder (or of the test program): all of them when TAVIX_TESTS and TAVIX_ONLY are empty, else those that
# TAVIX_TESTS names (by folder or program), else those of the folders TAVIX_ONLY names.
function(tavix_tests_wanted out_var)
  cmake_parse_arguments(ARG "" "PROGRAM" "" ${ARGN})
  _tavix_folder(folder)
  if(NOT TAVIX_TESTS STREQUAL "")
    set(wanted OFF)
    if(folder IN_LIST TAVIX_TESTS OR (ARG_PROGRAM AND ARG_PROGRAM IN_LIST TAVIX_TESTS))
      set(wanted ON)
    endif()
  elseif(NOT TAVIX_ONLY STREQUAL "")
    set(wanted OFF)
    if(folder IN_LIST TAVIX_ONLY)
      set(wanted ON)
    endif()
  else()
    set(wanted ON)
  endif()
  set(${out_var} ${wanted} PARENT_SCOPE)
endfunction()

# tavix_wanted_target(TARGET): builds TARGET by default even in a build folder that TAVIX_ONLY or TAVIX_TESTS
# limits; every other target is then built only when a wanted one needs it (tavix_limit_build).
function(tavix_wanted_target target)
  set_property(GLOBAL APPEND PROPERTY TAVIX_WANTED_TARGETS ${target})
endfunction()

# tavix_bench(NAME TEST test LIMIT SECONDS SOURCES ... LIBS ... [ARGS ...]): a Google Benchmark program and its
# ctest TEST, which only checks that it runs (ARGS go to that run: a filter that keeps a long program to its
# small cases); built where the module's tests are, or where TAVIX_TESTS names the program.
function(tavix_bench name)
  cmake_parse_arguments(ARG "" "TEST;LIMIT" "SOURCES;LIBS;ARGS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TAVIX_TEST_PROGRAMS ${name})
  tavix_tests_wanted(wanted PROGRAM ${name})
  if(NOT wanted)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  tavix_compile_options(${name})
  tavix_wanted_target(${name})
  add_test(NAME ${ARG_TEST} COMMAND ${name} --benchmark_min_time=0.001 --benchmark_repetitions=1 ${ARG_ARGS})
  tavix_time_limit(${ARG_TEST} ${ARG_LIMIT})
endfunction()

# Seconds one unit test may run (each case is a process of its own); process tests set longer ones.
set(TAVIX_UNIT_TEST_TIMEOUT 40)

# tavix_time_limit(TEST SECONDS): a test added with add_test fails by its own limit, not by whatever
# its runner passes (a plain ctest gives none); the sanitized tree runs several times slower.
function(tavix_time_limit test seconds)
  if(NOT TAVIX_SANITIZE STREQUAL "")
    math(EXPR seconds "${seconds} * 4")
  endif()
  set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
endfunction()

# tavix_tests(MODULE [PROGRAM NAME] [LIMIT SECONDS] SOURCES ... [ALONE ...] [LIBS ...] [GUI | WIDGETS])
#   Builds src/<module>/tests into "<module>_tests" (or "<NAME>_tests") and registers each case with
#   ctest as "<module>.<Suite>.<Case>" (or "<NAME>.…"). LIMIT: each case's seconds, for a program
#   whose cases are long by nature (TAVIX_UNIT_TEST_TIMEOUT otherwise).
#   GUI tests get a QGuiApplication (offscreen), WIDGETS tests a QApplication (offscreen); the others a
#   QCoreApplication.
#   SOURCES are compiled in batches (cmake/TavixBatches.cmake); ALONE sources one by one.
function(tavix_tests module)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "PROGRAM;LIMIT" "SOURCES;ALONE;LIBS" ${ARGN})
  set(program ${module})
  if(ARG_PROGRAM)
    set(program ${ARG_PROGRAM})
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVIX_TEST_PROGRAMS ${program})
  tavix_tests_wanted(wanted PROGRAM ${program})
  set(target ${program}_tests)
  tavix_batched_sources(${target} sources ${ARG_SOURCES} ALONE ${ARG_ALONE})
  add_executable(${target} ${sources})
  if(ARG_WIDGETS)
    set(main_lib test_support_widgets_main)
  elseif(ARG_GUI)
    set(main_lib test_support_gui_main)
  else()
    set(main_lib test_support_main)
  endif()
  target_link_libraries(${target} PRIVATE ${module} test_support ${main_lib} ${ARG_LIBS} GTest::gmock)
  tavix_compile_options(${target})
  if(NOT wanted)
    # Made, so that what the module's list says of it still holds, but neither built nor run here.
    return()
  endif()
  tavix_wanted_target(${target})
  # A test that hangs fails by its limit, as "***Timeout" after its name in ctest's output, instead of
  # stalling the run; the sanitized tree runs several times slower. One variable only: the discovery
  # splits a list into separate arguments, which took the limit with it (the GUI main picks the
  # software renderer itself).
  set(limit ${TAVIX_UNIT_TEST_TIMEOUT})
  if(ARG_LIMIT)
    set(limit ${ARG_LIMIT})
  endif()
  if(NOT TAVIX_SANITIZE STREQUAL "")
    math(EXPR limit "${limit} * 4")
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${program}." DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${limit} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# Adds every sub-folder of the current module that has a CMakeLists.txt of its
# own: a sub-namespace with its own library (src/platform/crash -> platform_crash).
function(tavix_add_submodules)
  file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(sub ${list_file} DIRECTORY)
    if(NOT sub STREQUAL "tests")
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# tavix_use_test_tool(FOLDER): builds the test library in tools/FOLDER once per build folder, for the
# modules whose tests link it.
function(tavix_use_test_tool folder)
  get_property(added GLOBAL PROPERTY TAVIX_TEST_TOOLS)
  if(NOT folder IN_LIST added)
    set_property(GLOBAL APPEND PROPERTY TAVIX_TEST_TOOLS ${folder})
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/${folder} ${CMAKE_BINARY_DIR}/tools/${folder})
  endif()
endfunction()

# _tavix_targets_under(DIR OUT_VAR): every target the folder DIR and its sub-folders define.
function(_tavix_targets_under dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _tavix_targets_under(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# tavix_limit_build(): called once at the end of the top CMakeLists.txt. Where TAVIX_ONLY or TAVIX_TESTS limit
# the build folder, the default build makes the wanted targets (the modules TAVIX_ONLY names, the tests and
# their programs this folder runs) and whatever they need, nothing else. A name that neither list can mean
# stops the configure.
function(tavix_limit_build)
  get_property(programs GLOBAL PROPERTY TAVIX_TEST_PROGRAMS)
  file(GLOB lists RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*/CMakeLists.txt)
  set(folders "")
  foreach(list_file IN LISTS lists)
    get_filename_component(folder ${list_file} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  foreach(name IN LISTS TAVIX_ONLY)
    if(NOT name IN_LIST folders)
      message(FATAL_ERROR "TAVIX_ONLY: no module folder under src/ is named ${name}")
    endif()
  endforeach()
  foreach(name IN LISTS TAVIX_TESTS)
    if(NOT name IN_LIST folders AND NOT name IN_LIST programs)
      message(FATAL_ERROR "TAVIX_TESTS: no module folder or test program is named ${name}")
    endif()
  endforeach()
  get_property(modules GLOBAL PROPERTY TAVIX_MODULES)
  foreach(module IN LISTS modules)
    get_property(deps TARGET ${module} PROPERTY TAVIX_DEPS)
    foreach(dep IN LISTS deps)
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "${module}: no module under src/ builds ${dep}, which it depends on")
      endif()
    endforeach()
  endforeach()

  if(TAVIX_ONLY STREQUAL "" AND TAVIX_TESTS STREQUAL "")
    return()
  endif()
  get_property(wanted GLOBAL PROPERTY TAVIX_WANTED_TARGETS)
  _tavix_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(NOT target IN_LIST wanted)
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endfunction()
