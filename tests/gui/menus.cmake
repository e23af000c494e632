# The menus, links and About box through a recording shell and power layer. Under Wine on a virtual
# display of its own (the About box is a real window); the shell layer is faked, so nothing starts.
# Both tests run through the GUI tests' runner: a fresh prefix and an Xvfb display of their own.
add_executable(menus_test
    ${CMAKE_CURRENT_LIST_DIR}/menus_test.cpp
    ${CMAKE_SOURCE_DIR}/app/click_handlers.cpp
    ${CMAKE_SOURCE_DIR}/app/controls.cpp
    ${CMAKE_SOURCE_DIR}/app/form1_layout.cpp
    ${CMAKE_SOURCE_DIR}/app/form2_about.cpp
    ${CMAKE_SOURCE_DIR}/app/shell_links.cpp
)
target_compile_definitions(menus_test PRIVATE UNICODE _UNICODE)
target_link_libraries(menus_test PRIVATE vorlisk_windows vorlisk_texts gtest comctl32 windowscodecs ole32 uuid shell32)
set_target_properties(menus_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/gui)
# A prefix and display of its own: the warm prefix of the other Wine tests has no display.
add_test(NAME menus_test COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-menus-tests.sh $<TARGET_FILE:menus_test>
    ${CMAKE_BINARY_DIR}/tests/gui/menus-unit)
set_tests_properties(menus_test PROPERTIES TIMEOUT 300)

# The real program end to end, in a Wine prefix of its own (the test replaces that prefix's
# programs, viewers and browser by a recorder), through the GUI tests' runner and driver.
add_executable(menus_recorder ${CMAKE_CURRENT_LIST_DIR}/menus_recorder.cpp)
target_link_options(menus_recorder PRIVATE -municode)
target_link_libraries(menus_recorder PRIVATE vorlisk_engine)
add_executable(menus_gui_test ${CMAKE_CURRENT_LIST_DIR}/menus_gui_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gui_driver.cpp)
target_link_libraries(menus_gui_test PRIVATE vorlisk_catalogue gtest shell32 advapi32)
add_dependencies(menus_gui_test menus_recorder vorlisk)
set_target_properties(menus_recorder menus_gui_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/gui)
add_test(NAME menus_gui_test COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-menus-tests.sh $<TARGET_FILE:menus_gui_test>
    ${CMAKE_BINARY_DIR}/tests/gui/menus-e2e)
set_tests_properties(menus_gui_test PROPERTIES TIMEOUT 600)
