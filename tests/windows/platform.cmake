# Qt Test suites of the platform layer, one executable per unit, run on the offscreen platform.
set(orvane_platform_suites
    ansi_text_test
    key_codes_test
    list_box_test
    logging_test
    message_box_test
    printer_test
    single_instance_test
    text_box_test
    twips_test
)
foreach(suite IN LISTS orvane_platform_suites)
    add_executable(platform_${suite} platform/${suite}.cpp)
    target_link_libraries(platform_${suite} PRIVATE orvane_platform Qt6::Test)
    add_test(NAME platform.${suite} COMMAND platform_${suite})
    set_tests_properties(platform.${suite} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        LABELS platform)
endforeach()
list(TRANSFORM orvane_platform_suites PREPEND platform_)
add_custom_target(platform_tests DEPENDS ${orvane_platform_suites})

# The print server for tests that print. The fixture `print_server` starts a CUPS scheduler of its
# own (tests/windows/print_server.sh, configuration, spool and socket under
# ${ORVANE_PRINT_SERVER_DIR}) with one queue, made the default, that writes every job to
# ${ORVANE_PRINT_SERVER_DIR}/job.pdf, and stops it after the last test requiring it. To use it:
#
#     set_tests_properties(my_test PROPERTIES
#         FIXTURES_REQUIRED print_server
#         RESOURCE_LOCK print_server)
#
# Every test of this folder that requires the fixture is given, once the folder is read, the
# environment that points it at the server: CUPS_SERVER (the scheduler's socket, so that printing
# goes there rather than to the machine's printers), ORVANE_TEST_PRINT_DIR, ORVANE_TEST_PRINT_QUEUE
# and ORVANE_TEST_PRINT_JOB (the job file). The server needs root; elsewhere the fixture writes
# the reason to ${ORVANE_PRINT_SERVER_DIR}/unavailable and the tests skip. The library
# orvane_test_print_server (platform/test_print_server.h) reads all this, waits for the jobs and
# extracts the printed text.
set(ORVANE_PRINT_SERVER_DIR ${CMAKE_CURRENT_BINARY_DIR}/print_server)
set(ORVANE_PRINT_QUEUE orvane_test)

add_test(NAME print_server_start
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/print_server.sh start ${ORVANE_PRINT_SERVER_DIR}
            ${ORVANE_PRINT_QUEUE})
add_test(NAME print_server_stop
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/print_server.sh stop ${ORVANE_PRINT_SERVER_DIR})
set_tests_properties(print_server_start PROPERTIES FIXTURES_SETUP print_server)
set_tests_properties(print_server_stop PROPERTIES FIXTURES_CLEANUP print_server)

add_library(orvane_test_print_server STATIC platform/test_print_server.cpp)
target_include_directories(orvane_test_print_server PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/platform)
target_link_libraries(orvane_test_print_server PUBLIC Qt6::Core PRIVATE Cups::Cups)

target_link_libraries(platform_printer_test PRIVATE orvane_test_print_server)
# A print to a server that is not there, for the log of its failure.
target_link_libraries(platform_logging_test PRIVATE Cups::Cups)
set_tests_properties(platform.printer_test PROPERTIES
    FIXTURES_REQUIRED print_server
    RESOURCE_LOCK print_server)

function(orvane_point_tests_at_print_server)
    get_property(tests DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} FIXTURES_REQUIRED fixtures)
        if(fixtures AND print_server IN_LIST fixtures)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                "CUPS_SERVER=${ORVANE_PRINT_SERVER_DIR}/cups.sock"
                "CUPS_SERVERROOT=${ORVANE_PRINT_SERVER_DIR}/etc"
                "ORVANE_TEST_PRINT_DIR=${ORVANE_PRINT_SERVER_DIR}"
                "ORVANE_TEST_PRINT_QUEUE=${ORVANE_PRINT_QUEUE}"
                "ORVANE_TEST_PRINT_JOB=${ORVANE_PRINT_SERVER_DIR}/job.pdf")
            # A destination named in these would win over the server's default.
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                "PRINTER=unset:" "LPDEST=unset:")
        endif()
    endforeach()
endfunction()
cmake_language(DEFER CALL orvane_point_tests_at_print_server)
