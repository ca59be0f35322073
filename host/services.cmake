# Command bodies that touch files and the network: the HTTP helper, the
# offline audio cache, the content store and the translation proxy.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(simdjson REQUIRED)

add_library(nurvela_services STATIC
  host/files/files.cpp
  host/files/tempSweep.cpp
  host/net/http.cpp
  host/net/bodyBuffer.cpp
  host/audio/remoteHosts.cpp
  host/audio/audioCache.cpp
  host/content/snapshot.cpp
  host/content/contentStore.cpp
  host/translation/textDecode.cpp
  host/translation/answerCheck.cpp
  host/translation/quranenc.cpp
)
target_include_directories(nurvela_services PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(nurvela_services
  PUBLIC nlohmann_json::nlohmann_json
  PRIVATE CURL::libcurl OpenSSL::SSL OpenSSL::Crypto simdjson::simdjson)
target_compile_options(nurvela_services PRIVATE -Wall -Wextra)

# Tests: GoogleTest suites against loopback HTTPS servers (cpp-httplib).
find_package(GTest)
if(GTest_FOUND)
  add_library(nurvela_services_testsupport STATIC
    tests/host/services/support/tls.cpp
    tests/host/services/support/server.cpp
  )
  target_include_directories(nurvela_services_testsupport PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../tests/host/services
    ${CMAKE_CURRENT_LIST_DIR}/../tests/host/services/support)
  target_link_libraries(nurvela_services_testsupport
    PUBLIC nurvela_services GTest::gtest cpp-httplib OpenSSL::SSL OpenSSL::Crypto)

  include(GoogleTest)
  foreach(suite audioCache contentStore quranenc net tempSweep)
    add_executable(nurvela_${suite}_test tests/host/services/${suite}Test.cpp tests/host/services/support/main.cpp)
    target_link_libraries(nurvela_${suite}_test PRIVATE nurvela_services_testsupport)
    gtest_discover_tests(nurvela_${suite}_test DISCOVERY_TIMEOUT 30 PROPERTIES LABELS host-services)
  endforeach()

  # Benchmarks: built here, run by hand (see bench/host-services/README.md).
  add_library(nurvela_snapshot_generator STATIC bench/host-services/snapshotGenerator.cpp)
  target_include_directories(nurvela_snapshot_generator PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../bench/host-services)
  add_executable(nurvela_services_bench bench/host-services/servicesBench.cpp)
  target_link_libraries(nurvela_services_bench PRIVATE nurvela_services_testsupport nurvela_snapshot_generator)

  # Crash trials of the content store (nurvela-cmd killed during a sync): a
  # few in the test run, the long run by hand (tests/host/services/contentCrashTrials.sh).
  add_executable(nurvela_content_crash_trials tests/host/services/contentCrashTrials.cpp)
  target_link_libraries(nurvela_content_crash_trials PRIVATE nurvela_services_testsupport nurvela_snapshot_generator)
  add_test(NAME content_crash_trials COMMAND nurvela_content_crash_trials $<TARGET_FILE:nurvela-cmd> 4)
  set_tests_properties(content_crash_trials PROPERTIES LABELS host-services TIMEOUT 300)

  # A loopback server to try the commands by hand (nurvela-cmd).
  add_executable(nurvela_loopback_server tests/host/services/support/loopbackServer.cpp)
  target_link_libraries(nurvela_loopback_server PRIVATE nurvela_services_testsupport nurvela_snapshot_generator)
endif()
