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
    target_compile_options(${target} PRIVATE -fsanitize=thread -Wno-maybe-uninitialized)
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
  set_property(GLOBAL APPEND PROPERTY TAVIX_MODULES ${name})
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

# tavix_tests(MODULE [PROGRAM NAME] [LIMIT SECONDS] SOURCES ... [ALONE ...] [LIBS ...] [GUI])
#   Builds src/<module>/tests into "<module>_tests" (or "<NAME>_tests") and registers each case with
#   ctest as "<module>.<Suite>.<Case>" (or "<NAME>.…"). LIMIT: each case's seconds, for a program
#   whose cases are long by nature (TAVIX_UNIT_TEST_TIMEOUT otherwise).
#   GUI tests get a QGuiApplication (offscreen); the others a QCoreApplication.
#   SOURCES are compiled in batches (cmake/TavixBatches.cmake); ALONE sources one by one.
function(tavix_tests module)
  cmake_parse_arguments(ARG "GUI" "PROGRAM;LIMIT" "SOURCES;ALONE;LIBS" ${ARGN})
  set(program ${module})
  if(ARG_PROGRAM)
    set(program ${ARG_PROGRAM})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  if(TAVIX_TESTS AND NOT folder IN_LIST TAVIX_TESTS AND NOT program IN_LIST TAVIX_TESTS)
    return()
  endif()
  set(target ${program}_tests)
  tavix_batched_sources(${target} sources ${ARG_SOURCES} ALONE ${ARG_ALONE})
  add_executable(${target} ${sources})
  if(ARG_GUI)
    set(main_lib test_support_gui_main)
  else()
    set(main_lib test_support_main)
  endif()
  target_link_libraries(${target} PRIVATE ${module} test_support ${main_lib} ${ARG_LIBS} GTest::gmock)
  tavix_compile_options(${target})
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
