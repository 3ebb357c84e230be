# Damaged databases and open descriptors: whatever db/ holds, the core finishes, answers as its
# failure rules say, leaves no file open and writes nothing but the scratch file.
add_executable(hostile_database_tests hostile_database_test.cpp open_files_test.cpp)
target_link_libraries(hostile_database_tests PRIVATE orvane_test_fixtures GTest::gtest_main)
# The timeout only catches a loader that hangs; the cases take well under a second each.
gtest_discover_tests(hostile_database_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

# memcheck over both database suites.
foreach(suite IN ITEMS database_tests hostile_database_tests)
    orvane_add_memcheck(${suite} --gtest_brief=1)
endforeach()
