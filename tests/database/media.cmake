# db/ on real media and under change: hard links, read-only mounts, an append-only folder, a full
# disk, oversized and sparse files, a disk that fails mid-file, entries swapped during a load and
# two programs loading at once. The read-only and full media are mounts the tests make (and skip,
# saying why, where the system does not allow it); a failing disk is read() wrapped at link time
# (which also counts the bytes read from a file), and a folder the system reports append-only is
# statx() wrapped.
add_library(orvane_test_read_failure STATIC read_failure.cpp)
target_include_directories(orvane_test_read_failure PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(orvane_test_read_failure INTERFACE "LINKER:--wrap=read")
add_library(orvane_test_reported_attributes STATIC reported_attributes.cpp)
target_include_directories(orvane_test_reported_attributes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(orvane_test_reported_attributes INTERFACE "LINKER:--wrap=statx")

add_executable(database_media_tests
    database_media_test.cpp
    load_race_test.cpp
    media_support.cpp
)
target_link_libraries(database_media_tests PRIVATE orvane_test_fixtures orvane_test_read_failure
                                                   orvane_test_reported_attributes GTest::gtest_main)
target_compile_definitions(database_media_tests PRIVATE ORVANE_DB_TOOL="$<TARGET_FILE:orvane-db>")
add_dependencies(database_media_tests orvane-db)
# The stress cases run for a few seconds each; the timeout only catches a load that hangs.
gtest_discover_tests(database_media_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
