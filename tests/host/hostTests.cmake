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
  ${NURVELA_HOST_TESTS}/configTest.cpp
  ${NURVELA_HOST_TESTS}/nurvelaCmdTest.cpp)
target_link_libraries(nurvela_host_tests PRIVATE nurvela_core GTest::gtest GTest::gtest_main)
target_compile_definitions(nurvela_host_tests PRIVATE NURVELA_CMD_PATH="$<TARGET_FILE:nurvela-cmd>")
add_dependencies(nurvela_host_tests nurvela-cmd)
gtest_discover_tests(nurvela_host_tests DISCOVERY_MODE PRE_TEST)

# The page embedding step: it stops on a front end build without its page,
# and embeds one that has it.
set(NURVELA_EMBED_TEST ${CMAKE_BINARY_DIR}/embed-dist-test)
file(WRITE ${NURVELA_EMBED_TEST}/dist/index.html "<!doctype html><title>t</title>\n")
file(MAKE_DIRECTORY ${NURVELA_EMBED_TEST}/out-missing ${NURVELA_EMBED_TEST}/out-present)
add_test(NAME embedDist.stopsWithoutPage
  COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${NURVELA_EMBED_TEST}/no-dist -DOUT_DIR=${NURVELA_EMBED_TEST}/out-missing
          -DRCC=$<TARGET_FILE:Qt6::rcc> -P ${CMAKE_SOURCE_DIR}/host/embedDist.cmake)
set_tests_properties(embedDist.stopsWithoutPage PROPERTIES PASS_REGULAR_EXPRESSION "so[ \n]+there[ \n]+is[ \n]+no[ \n]+page[ \n]+to[ \n]+embed")
add_test(NAME embedDist.embedsPage
  COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${NURVELA_EMBED_TEST}/dist -DOUT_DIR=${NURVELA_EMBED_TEST}/out-present
          -DRCC=$<TARGET_FILE:Qt6::rcc> -P ${CMAKE_SOURCE_DIR}/host/embedDist.cmake)
