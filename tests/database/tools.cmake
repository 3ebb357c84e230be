# Tests of orvane-db (pack, unpack, list, show) and of the sample database the build writes.
add_executable(database_tool_tests
    database_packer_test.cpp
    db_command_test.cpp
    sample_database_test.cpp
)
target_link_libraries(database_tool_tests PRIVATE orvane_test_fixtures orvane_dbtool
                                                  GTest::gtest_main)
target_compile_definitions(database_tool_tests PRIVATE
    ORVANE_SAMPLE_ROOT="${CMAKE_BINARY_DIR}/sample"
    ORVANE_DB_TOOL="$<TARGET_FILE:orvane-db>"
)
add_dependencies(database_tool_tests orvane-db sample_database)
gtest_discover_tests(database_tool_tests DISCOVERY_MODE PRE_TEST)
