# GoogleTest suites of the host's command surface and its widget-free parts.
include(GoogleTest)
set(NURVELA_HOST_TESTS ${CMAKE_SOURCE_DIR}/tests/host)
add_executable(nurvela_host_tests
  ${NURVELA_HOST_TESTS}/argumentDecodingTest.cpp
  ${NURVELA_HOST_TESTS}/dispatchTest.cpp
  ${NURVELA_HOST_TESTS}/localFileScopeTest.cpp
  ${NURVELA_HOST_TESTS}/windowStateFileTest.cpp
  ${NURVELA_HOST_TESTS}/recordMirrorTest.cpp
  ${NURVELA_HOST_TESTS}/contentPolicyTest.cpp
  ${NURVELA_HOST_TESTS}/nurvelaCmdTest.cpp)
target_link_libraries(nurvela_host_tests PRIVATE nurvela_core GTest::gtest GTest::gtest_main)
target_compile_definitions(nurvela_host_tests PRIVATE NURVELA_CMD_PATH="$<TARGET_FILE:nurvela-cmd>")
add_dependencies(nurvela_host_tests nurvela-cmd)
gtest_discover_tests(nurvela_host_tests DISCOVERY_MODE PRE_TEST)
