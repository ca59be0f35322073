# libFuzzer target for the snapshot reader. Needs clang (Debian clang-14 and
# libclang-rt-14-dev); configure a separate build folder, for example
#   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNURVELA_FUZZ=ON
# or let tests/fuzz/snapshotFuzz.sh do it (it also runs it).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "NURVELA_FUZZ needs clang (CXX=clang++)")
endif()
find_package(simdjson REQUIRED)

add_executable(nurvela_snapshot_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/snapshotFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../host/content/snapshot.cpp)
target_include_directories(nurvela_snapshot_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../host)
target_compile_options(nurvela_snapshot_fuzz PRIVATE -g -O1 -fno-omit-frame-pointer
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(nurvela_snapshot_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(nurvela_snapshot_fuzz PRIVATE simdjson::simdjson)
