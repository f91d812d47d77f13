# One rule for every libFuzzer target. g++ has no libFuzzer, so the sources a
# fuzzer reads (and all of base) are compiled again with clang, each source once
# for all fuzzers. clang 19 is the first whose concepts level lets libstdc++ 12
# offer std::expected as it stands.
find_program(TAVIX_FUZZ_CXX NAMES clang++-19)
set(TAVIX_FUZZ_FLAGS -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
# Objects get the instrumentation; only the program's link brings in libFuzzer's main.
set(TAVIX_FUZZ_COMPILE_FLAGS -std=c++2b -O1 -g -fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined)

if(TAVIX_FUZZ_CXX AND NOT DEFINED CACHE{TAVIX_FUZZ_WORKS})
  set(probe ${CMAKE_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${probe} [=[
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
std::expected<std::string, std::string> probe(bool good) { if (good) return "x"; return std::unexpected("y"); }
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t size) { return probe(size > 1) ? 0 : 0; }
]=])
  execute_process(COMMAND ${TAVIX_FUZZ_CXX} ${TAVIX_FUZZ_FLAGS} ${probe} -o ${CMAKE_BINARY_DIR}/fuzz_probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(TAVIX_FUZZ_WORKS ON CACHE INTERNAL "clang++ builds libFuzzer programs with std::expected")
  else()
    set(TAVIX_FUZZ_WORKS OFF CACHE INTERNAL "clang++ builds libFuzzer programs with std::expected")
  endif()
endif()

# tavix_fuzzer(MODULE NAME TEST SOURCES ... SEEDS folder)
#   Builds tests/<NAME>.cpp of the current module's folder with SOURCES (relative to that folder) and
#   every source of base (linked with ICU, which base calls), and registers ctest "<MODULE>.Fuzz.<TEST>",
#   a 20-second run from the seeds.
#   Only in a build folder without sanitizers that builds the module's tests, so each fuzzer runs once per
#   scripts/test; left out where no clang builds libFuzzer programs. The rules are made by
#   tavix_fuzz_targets(), once every module is known, so that all fuzzers share one set of clang objects.
function(tavix_fuzzer module name)
  cmake_parse_arguments(ARG "" "TEST;SEEDS" "SOURCES" ${ARGN})
  if(NOT TAVIX_FUZZ_WORKS)
    message(STATUS "${module}: no clang++ with libFuzzer, ${name} is not built")
    return()
  endif()
  tavix_tests_wanted(wanted)
  if(NOT TAVIX_SANITIZE STREQUAL "" OR NOT wanted)
    return()
  endif()
  set(sources ${ARG_SOURCES})
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(fuzzer ${module}_${name})
  set_property(GLOBAL APPEND PROPERTY TAVIX_FUZZERS ${fuzzer})
  set_property(GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_PROGRAM ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set_property(GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_TEST ${module}.Fuzz.${ARG_TEST})
  set_property(GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS})
  set_property(GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}.cpp ${sources})
endfunction()

# The clang object of one source, made once however many fuzzers link it; the compiler's
# dependency file tells ninja which headers it read.
function(_tavix_fuzz_object source out_var)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  set(object ${CMAKE_BINARY_DIR}/fuzz_objects/${relative}.o)
  get_property(made GLOBAL PROPERTY TAVIX_FUZZ_OBJECTS)
  if(NOT object IN_LIST made)
    set_property(GLOBAL APPEND PROPERTY TAVIX_FUZZ_OBJECTS ${object})
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${TAVIX_FUZZ_CXX} ${TAVIX_FUZZ_COMPILE_FLAGS} -I${CMAKE_SOURCE_DIR}/src
        -I${TAVIX_GENERATED_DIR}
        -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Building ${relative} with clang for fuzzing"
      VERBATIM)
  endif()
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

# Called once at the end of the top CMakeLists.txt.
function(tavix_fuzz_targets)
  get_property(fuzzers GLOBAL PROPERTY TAVIX_FUZZERS)
  if(NOT fuzzers)
    return()
  endif()
  get_target_property(base_dir base SOURCE_DIR)
  get_target_property(base_sources base TAVIX_SOURCES)
  list(FILTER base_sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM base_sources PREPEND ${base_dir}/)
  set(base_objects "")
  foreach(source IN LISTS base_sources)
    _tavix_fuzz_object(${source} object)
    list(APPEND base_objects ${object})
  endforeach()

  foreach(fuzzer IN LISTS fuzzers)
    get_property(program GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_PROGRAM)
    get_property(test GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_TEST)
    get_property(seeds GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_SEEDS)
    get_property(sources GLOBAL PROPERTY TAVIX_FUZZER_${fuzzer}_SOURCES)
    set(objects "")
    foreach(source IN LISTS sources)
      _tavix_fuzz_object(${source} object)
      list(APPEND objects ${object})
    endforeach()
    list(APPEND objects ${base_objects})
    list(REMOVE_DUPLICATES objects)
    get_filename_component(name ${program} NAME)
    add_custom_command(OUTPUT ${program}
      COMMAND ${TAVIX_FUZZ_CXX} ${TAVIX_FUZZ_FLAGS} ${objects} -licuuc -o ${program}
      DEPENDS ${objects}
      COMMENT "Linking ${name} with libFuzzer"
      VERBATIM)
    add_custom_target(${fuzzer} ALL DEPENDS ${program})
    tavix_wanted_target(${fuzzer})

    # New inputs go to a folder of the build; the committed seeds are only read.
    set(work ${program}_work)
    file(MAKE_DIRECTORY ${work}/corpus)
    add_test(NAME ${test}
      COMMAND ${program} -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${work}/
        ${work}/corpus ${seeds})
    set_tests_properties(${test} PROPERTIES TIMEOUT 180)
  endforeach()
endfunction()
