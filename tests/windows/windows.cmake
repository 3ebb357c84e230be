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

# The start-up reads an index from a disk that fails partway.
target_link_libraries(startup_test PRIVATE orvane_test_read_failure)
target_link_libraries(loading_log_test PRIVATE orvane_test_read_failure)
# The texts must fit at double scale too, as on a screen of high density.
add_test(NAME windows.text_fit_test.scale2 COMMAND text_fit_test)
set_tests_properties(windows.text_fit_test.scale2 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_OFFSCREEN_NO_GLX=1;QT_SCALE_FACTOR=2"
    LABELS windows)

add_custom_target(windows_tests DEPENDS ${orvane_window_suites})

# The version window counts the sample database that the build writes.
if(TARGET sample_database)
    target_compile_definitions(version_info_test PRIVATE
        ORVANE_SAMPLE_ROOT="${CMAKE_BINARY_DIR}/sample")
    add_dependencies(version_info_test sample_database)
endif()

# The program on the wayland platform, under a headless weston that the fixture `compositor`
# starts (compositor.sh, everything inside ${ORVANE_COMPOSITOR_DIR}) and stops after the test.
set(ORVANE_COMPOSITOR_DIR ${CMAKE_CURRENT_BINARY_DIR}/compositor)
add_test(NAME compositor_start
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/compositor.sh start ${ORVANE_COMPOSITOR_DIR})
add_test(NAME compositor_stop
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/compositor.sh stop ${ORVANE_COMPOSITOR_DIR})
set_tests_properties(compositor_start PROPERTIES FIXTURES_SETUP compositor)
set_tests_properties(compositor_stop PROPERTIES FIXTURES_CLEANUP compositor)
add_executable(wayland_smoke_test wayland_smoke_test.cpp)
target_link_libraries(wayland_smoke_test PRIVATE orvane_window_test_support)
add_test(NAME windows.wayland_smoke_test COMMAND wayland_smoke_test)
set_tests_properties(windows.wayland_smoke_test PROPERTIES
    ENVIRONMENT
        "QT_QPA_PLATFORM=wayland;XDG_RUNTIME_DIR=${ORVANE_COMPOSITOR_DIR}/runtime;WAYLAND_DISPLAY=orvane-test"
    FIXTURES_REQUIRED compositor
    RESOURCE_LOCK compositor
    LABELS "windows;wayland")
add_dependencies(windows_tests wayland_smoke_test)

# The windows under each compositor: maximise requests, the viewer brought to the front, and the
# captions in the title bars. Under weston the toolkit draws the title bars; the headless sway
# (fixture `sway`, sway_compositor.sh) draws its own and, having a seat, activates windows.
set(ORVANE_SWAY_DIR ${CMAKE_CURRENT_BINARY_DIR}/sway)
add_test(NAME sway_start
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sway_compositor.sh start ${ORVANE_SWAY_DIR})
add_test(NAME sway_stop
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sway_compositor.sh stop ${ORVANE_SWAY_DIR})
set_tests_properties(sway_start PROPERTIES FIXTURES_SETUP sway)
set_tests_properties(sway_stop PROPERTIES FIXTURES_CLEANUP sway)
add_executable(wayland_desktop_test wayland_desktop_test.cpp)
target_link_libraries(wayland_desktop_test PRIVATE orvane_window_test_support)
add_test(NAME windows.wayland_desktop_test.weston COMMAND wayland_desktop_test)
set_tests_properties(windows.wayland_desktop_test.weston PROPERTIES
    ENVIRONMENT
        "QT_QPA_PLATFORM=wayland;XDG_RUNTIME_DIR=${ORVANE_COMPOSITOR_DIR}/runtime;WAYLAND_DISPLAY=orvane-test;ORVANE_TEST_COMPOSITOR=weston"
    FIXTURES_REQUIRED compositor
    RESOURCE_LOCK compositor
    LABELS "windows;wayland")
add_test(NAME windows.wayland_desktop_test.sway COMMAND wayland_desktop_test)
set_tests_properties(windows.wayland_desktop_test.sway PROPERTIES
    ENVIRONMENT
        "QT_QPA_PLATFORM=wayland;XDG_RUNTIME_DIR=${ORVANE_SWAY_DIR}/runtime;WAYLAND_DISPLAY=wayland-1;ORVANE_TEST_COMPOSITOR=sway"
    FIXTURES_REQUIRED sway
    RESOURCE_LOCK sway
    LABELS "windows;wayland")
add_dependencies(windows_tests wayland_desktop_test)
