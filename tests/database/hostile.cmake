# Damaged databases and open descriptors: whatever db/ holds, the core finishes, answers as its
# failure rules say, leaves no file open and writes nothing but the scratch file.
add_executable(hostile_database_tests hostile_database_test.cpp open_files_test.cpp)
target_link_libraries(hostile_database_tests PRIVATE orvane_test_fixtures GTest::gtest_main)
# The timeout only catches a loader that hangs; the cases take well under a second each.
gtest_discover_tests(hostile_database_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

# memcheck over both database suites. Not in a sanitizer build: valgrind cannot run binaries
# built with AddressSanitizer.
if(NOT ORVANE_SANITIZE)
    find_program(ORVANE_VALGRIND valgrind)
    if(ORVANE_VALGRIND)
        foreach(suite IN ITEMS database_tests hostile_database_tests)
            add_test(NAME memcheck.${suite}
                     COMMAND ${ORVANE_VALGRIND} --tool=memcheck --quiet --error-exitcode=99
                             --suppressions=${PROJECT_SOURCE_DIR}/tests/valgrind.supp
                             --leak-check=full --errors-for-leak-kinds=definite,indirect
                             --track-fds=no $<TARGET_FILE:${suite}> --gtest_brief=1)
            set_tests_properties(memcheck.${suite} PROPERTIES LABELS memcheck TIMEOUT 600)
        endforeach()
    else()
        message(STATUS "valgrind not found: the memcheck runs of the database tests are left out")
    endif()
endif()
