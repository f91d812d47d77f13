# The record reader's fuzzer, built with clang's libFuzzer when this machine has it.
# g++ has no libFuzzer, so the reader's sources (and base's) are compiled again here
# with clang++ into one instrumented program.
find_program(TAVIX_FUZZ_CXX NAMES clang++-16 clang++)

# libstdc++ 12 offers std::expected only when __cpp_concepts says 202002; clang 16
# handles what <expected> needs but still reports 201907, so the value is set by hand.
set(fuzz_flags -std=c++2b -U__cpp_concepts -D__cpp_concepts=202002L -O1 -g
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

if(TAVIX_FUZZ_CXX AND NOT DEFINED CACHE{TAVIX_FUZZ_WORKS})
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${probe} [=[
#include <expected>
#include <string>
#include <cstdint>
#include <cstddef>
std::expected<std::string, std::string> probe(bool good) { if (good) return "x"; return std::unexpected("y"); }
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t size) { return probe(size > 1) ? 0 : 0; }
]=])
  execute_process(COMMAND ${TAVIX_FUZZ_CXX} ${fuzz_flags} ${probe} -o ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(TAVIX_FUZZ_WORKS ON CACHE INTERNAL "clang++ builds libFuzzer programs with std::expected")
  else()
    set(TAVIX_FUZZ_WORKS OFF CACHE INTERNAL "clang++ builds libFuzzer programs with std::expected")
  endif()
endif()

if(NOT TAVIX_FUZZ_WORKS)
  message(STATUS "core_guilds_storefront: no clang++ with libFuzzer, the record fuzzer is not built")
  return()
endif()

get_target_property(base_dir base SOURCE_DIR)
get_target_property(base_sources base SOURCES)
list(TRANSFORM base_sources PREPEND ${base_dir}/)
set(fuzz_sources ${CMAKE_CURRENT_SOURCE_DIR}/tests/read_fuzzer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/read.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read_error.cpp ${base_sources})
file(GLOB fuzz_headers CONFIGURE_DEPENDS ${base_dir}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.h)

set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/storefront_read_fuzzer)
add_custom_command(OUTPUT ${fuzzer}
  COMMAND ${TAVIX_FUZZ_CXX} ${fuzz_flags} -I${CMAKE_SOURCE_DIR}/src ${fuzz_sources} -o ${fuzzer}
  DEPENDS ${fuzz_sources} ${fuzz_headers}
  COMMENT "Building the storefront record fuzzer with clang"
  VERBATIM)
add_custom_target(core_guilds_storefront_fuzzer ALL DEPENDS ${fuzzer})

# New inputs go to a folder of the build; the committed seeds are only read.
set(fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz_work)
file(MAKE_DIRECTORY ${fuzz_work}/corpus)
add_test(NAME core_guilds_storefront.Fuzz.ReadRecordFindsNoCrash
  COMMAND ${fuzzer} -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${fuzz_work}/
    ${fuzz_work}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz_corpus)
set_tests_properties(core_guilds_storefront.Fuzz.ReadRecordFindsNoCrash PROPERTIES TIMEOUT 180)
