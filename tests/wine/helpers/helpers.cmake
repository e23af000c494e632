# The process-utility and hosts-file tests join wine_system_tests; their sleeper helper sits beside it.
add_executable(vorlisk_sleeper ${CMAKE_CURRENT_LIST_DIR}/sleeper.cpp)
target_link_options(vorlisk_sleeper PRIVATE -municode)
set_target_properties(vorlisk_sleeper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

target_sources(wine_system_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../processes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../hosts_file_test.cpp
)
target_include_directories(wine_system_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
add_dependencies(wine_system_tests vorlisk_sleeper)
