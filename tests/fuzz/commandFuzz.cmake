# libFuzzer targets for argument decoding and translation decoding. The host
# builds with the default compiler; these need clang's libFuzzer runtime, so
# they are compiled by clang directly from their few widget-free sources.
# CTest runs each for a few seconds; tests/fuzz/runCommandFuzz.sh runs them long.
find_program(NURVELA_FUZZ_CLANG NAMES clang++-14 clang++)
find_package(nlohmann_json QUIET)
if(NOT NURVELA_FUZZ_CLANG OR NOT nlohmann_json_FOUND)
  message(STATUS "clang++ not found: command fuzz targets left out")
  return()
endif()

set(NURVELA_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NURVELA_FUZZ_HOST ${CMAKE_CURRENT_LIST_DIR}/../../host)
get_target_property(_nurvela_json_inc nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
set(NURVELA_FUZZ_FLAGS -std=c++20 -g -O1 -fno-omit-frame-pointer
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
foreach(_inc ${_nurvela_json_inc})
  list(APPEND NURVELA_FUZZ_FLAGS -I${_inc})
endforeach()

# name -> sources (the fuzz entry point first)
set(NURVELA_FUZZ_argumentDecoding
    ${NURVELA_FUZZ_DIR}/argumentDecodingFuzz.cpp
    ${NURVELA_FUZZ_HOST}/argumentDecoding.cpp)
set(NURVELA_FUZZ_translationDecode
    ${NURVELA_FUZZ_DIR}/translationDecodeFuzz.cpp
    ${NURVELA_FUZZ_HOST}/translation/textDecode.cpp
    ${NURVELA_FUZZ_HOST}/translation/answerCheck.cpp
    ${NURVELA_FUZZ_HOST}/files/files.cpp)

set(_nurvela_fuzz_outputs)
foreach(_name argumentDecoding translationDecode)
  set(_out ${CMAKE_BINARY_DIR}/fuzz/${_name}Fuzz)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${NURVELA_FUZZ_CLANG} ${NURVELA_FUZZ_FLAGS} -I${NURVELA_FUZZ_HOST} ${NURVELA_FUZZ_${_name}} -o ${_out}
    DEPENDS ${NURVELA_FUZZ_${_name}} ${NURVELA_FUZZ_HOST}/argumentDecoding.h
            ${NURVELA_FUZZ_HOST}/translation/textDecode.h ${NURVELA_FUZZ_HOST}/translation/answerCheck.h
            ${NURVELA_FUZZ_HOST}/files/files.h
    COMMENT "Building fuzz target ${_name} with clang"
    VERBATIM)
  list(APPEND _nurvela_fuzz_outputs ${_out})
  # A short run from the seed inputs; any crash, leak or sanitizer report fails
  # it. New inputs go to the build tree, never into the seeds.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/${_name}-corpus)
  add_test(NAME fuzz_${_name}_short
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1
            ${_out} -max_total_time=5 -max_len=4096 -timeout=10 -rss_limit_mb=1024
            -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/${_name}-
            ${CMAKE_BINARY_DIR}/fuzz/${_name}-corpus ${NURVELA_FUZZ_DIR}/seeds/${_name})
  set_tests_properties(fuzz_${_name}_short PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()
add_custom_target(nurvela_command_fuzz ALL DEPENDS ${_nurvela_fuzz_outputs})
