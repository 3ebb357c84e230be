# Qt Test suites of the windows, each driving the real widgets over a small fixture database on
# the offscreen platform.
add_library(orvane_window_test_support STATIC window_test_support.cpp)
target_link_libraries(orvane_window_test_support PUBLIC orvane_windows orvane_test_fixtures Qt6::Test)
# The platform tests' shared headers (what a list box holds, what the program logs) too.
target_include_directories(orvane_window_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/tests/platform)

set(orvane_window_suites artwork_test startup_test main_window_test solve_viewer_test
    find_dialog_test title_search_test solve_text_search_test version_info_test accessibility_test text_fit_test
    command_line_test loading_log_test palette_test)
# Printing needs the print server that the platform's tests set up.
if(TARGET orvane_test_print_server)
    list(APPEND orvane_window_suites print_test)
endif()
foreach(suite IN LISTS orvane_window_suites)
    add_executable(${suite} ${suite}.cpp)
    target_link_libraries(${suite} PRIVATE orvane_window_test_support)
    add_test(NAME windows.${suite} COMMAND ${suite})
    set_tests_properties(windows.${suite} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_OFFSCREEN_NO_GLX=1"
        LABELS windows)
endforeach()

# Printing goes to a real print server, started for these tests and stopped after them.
if(TARGET orvane_test_print_server)
    target_link_libraries(print_test PRIVATE orvane_test_print_server)
    set_tests_properties(windows.print_test PROPERTIES
        FIXTURES_REQUIRED print_server
        RESOURCE_LOCK print_server)
endif()

# A search runs out of memory.
target_link_libraries(solve_text_search_test PRIVATE orvane_test_allocation_failure)
# The start-up reads an index from a disk that fails partway.
target_link_libraries(startup_test PRIVATE orvane_test_read_failure)
target_link_libraries(loading_log_test PRIVATE orvane_test_read_failure)
# The texts must fit at double scale too, as on a screen of high density.
add_test(NAME windows.text_fit_test.scale2 COMMAND text_fit_test)
set_tests_properties(windows.text_fit_test.scale2 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_OFFSCREEN_NO_GLX=1;QT_SCALE_FACTOR=2"
    LABELS windows)

add_custom_target(windows_tests DEPENDS ${orvane_window_suites})

# The version window names the home page that the package and the metainfo name.
target_compile_definitions(version_info_test PRIVATE ORVANE_HOMEPAGE="${ORVANE_HOMEPAGE}")
# The version window counts the sample database that the build writes.
if(TARGET sample_database)
    target_compile_definitions(version_info_test PRIVATE
        ORVANE_SAMPLE_ROOT="${CMAKE_BINARY_DIR}/sample")
    add_dependencies(version_info_test sample_database)
endif()

# A Wayland compositor as a ctest fixture NAME: SCRIPT (start|stop DIR) starts it with everything
# inside DIR, before the first test that requires it, and stops it by process id after the last.
function(orvane_compositor_fixture name script dir)
    add_test(NAME ${name}_start COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} start ${dir})
    add_test(NAME ${name}_stop COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} stop ${dir})
    set_tests_properties(${name}_start PROPERTIES FIXTURES_SETUP ${name})
    set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${name})
endfunction()

# The test TEST, running EXECUTABLE on the wayland platform under the compositor fixture FIXTURE,
# whose clients reach it in RUNTIME_DIR at SOCKET; the test is told the compositor's name in
# ORVANE_TEST_COMPOSITOR.
function(orvane_wayland_test test executable fixture runtime_dir socket)
    add_test(NAME ${test} COMMAND ${executable})
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT
            "QT_QPA_PLATFORM=wayland;XDG_RUNTIME_DIR=${runtime_dir};WAYLAND_DISPLAY=${socket};ORVANE_TEST_COMPOSITOR=${fixture}"
        FIXTURES_REQUIRED ${fixture}
        RESOURCE_LOCK ${fixture}
        LABELS "windows;wayland")
endfunction()

# The program on the wayland platform, under a headless weston that the fixture `weston` starts
# (compositor.sh, everything inside ${ORVANE_COMPOSITOR_DIR}) and stops after the test.
set(ORVANE_COMPOSITOR_DIR ${CMAKE_CURRENT_BINARY_DIR}/compositor)
orvane_compositor_fixture(weston compositor.sh ${ORVANE_COMPOSITOR_DIR})
add_executable(wayland_smoke_test wayland_smoke_test.cpp)
target_link_libraries(wayland_smoke_test PRIVATE orvane_window_test_support)
orvane_wayland_test(windows.wayland_smoke_test wayland_smoke_test weston
    ${ORVANE_COMPOSITOR_DIR}/runtime orvane-test)
add_dependencies(windows_tests wayland_smoke_test)

# The windows under each compositor: maximise requests, the viewer brought to the front, and the
# captions in the title bars. Under weston the toolkit draws the title bars; the headless sway
# (fixture `sway`, sway_compositor.sh) draws its own and, having a seat, activates windows.
set(ORVANE_SWAY_DIR ${CMAKE_CURRENT_BINARY_DIR}/sway)
orvane_compositor_fixture(sway sway_compositor.sh ${ORVANE_SWAY_DIR})
add_executable(wayland_desktop_test wayland_desktop_test.cpp)
target_link_libraries(wayland_desktop_test PRIVATE orvane_window_test_support)
orvane_wayland_test(windows.wayland_desktop_test.weston wayland_desktop_test weston
    ${ORVANE_COMPOSITOR_DIR}/runtime orvane-test)
orvane_wayland_test(windows.wayland_desktop_test.sway wayland_desktop_test sway
    ${ORVANE_SWAY_DIR}/runtime wayland-1)
add_dependencies(windows_tests wayland_desktop_test)
