# One rule for every libFuzzer target. g++ has no libFuzzer, so the sources a
# fuzzer reads (and all of base) are compiled again with clang into one
# instrumented program. clang 19 is the first whose concepts level lets
# libstdc++ 12 offer std::expected as it stands.
find_program(TAVIX_FUZZ_CXX NAMES clang++-19)
set(TAVIX_FUZZ_FLAGS -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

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
#   Only in a build folder without sanitizers, so each fuzzer runs once per scripts/test; left out where
#   no clang builds libFuzzer programs.
function(tavix_fuzzer module name)
  cmake_parse_arguments(ARG "" "TEST;SEEDS" "SOURCES" ${ARGN})
  if(NOT TAVIX_FUZZ_WORKS)
    message(STATUS "${module}: no clang++ with libFuzzer, ${name} is not built")
    return()
  endif()
  if(NOT TAVIX_SANITIZE STREQUAL "")
    return()
  endif()
  get_target_property(base_dir base SOURCE_DIR)
  get_target_property(base_sources base SOURCES)
  list(TRANSFORM base_sources PREPEND ${base_dir}/)
  set(sources ${ARG_SOURCES})
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(sources ${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}.cpp ${sources} ${base_sources})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${base_dir}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.h)

  set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${fuzzer}
    COMMAND ${TAVIX_FUZZ_CXX} ${TAVIX_FUZZ_FLAGS} -I${CMAKE_SOURCE_DIR}/src ${sources} -licuuc -o ${fuzzer}
    DEPENDS ${sources} ${headers}
    COMMENT "Building ${name} with clang and libFuzzer"
    VERBATIM)
  add_custom_target(${module}_${name} ALL DEPENDS ${fuzzer})

  # New inputs go to a folder of the build; the committed seeds are only read.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${module}.Fuzz.${ARG_TEST}
    COMMAND ${fuzzer} -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${work}/
      ${work}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS})
  set_tests_properties(${module}.Fuzz.${ARG_TEST} PROPERTIES TIMEOUT 180)
endfunction()
