# Unit tests of the demo community server's pure parts (tools/demo-server), an executable of their
# own so that they link only the server's library.
include(GoogleTest)
add_executable(qv-demo-server-tests ${CMAKE_CURRENT_LIST_DIR}/demo_server_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/demo_server_konto_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/demo_map_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/demo_server_tester_test.cpp)
target_compile_definitions(qv-demo-server-tests PRIVATE QV_TEST_WORLD_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/world"
                                                         QV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/data/demo")
target_link_libraries(qv-demo-server-tests PRIVATE qv_demo_server GTest::gtest_main)
set_target_properties(qv-demo-server-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(qv-demo-server-tests PROPERTIES LABELS unit)
