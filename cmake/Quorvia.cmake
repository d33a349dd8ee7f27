# quorvia_library(<folder> [DEPENDS libs...] [QT components...])
# One static library per folder of src/, built from every source file in it.
function(quorvia_library folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(quorvia_${folder} STATIC ${sources})
    target_include_directories(quorvia_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(quorvia_${folder} PUBLIC ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY QUORVIA_LIBRARIES quorvia_${folder})
endfunction()

# quorvia_tests(<label> [LIBS libs...] [WRAPPER command])
# Every tst_*.cpp in the calling folder becomes one test executable, labelled by folder.
function(quorvia_tests label)
    cmake_parse_arguments(ARG "" "" "LIBS;WRAPPER" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(test_source IN LISTS tests)
        get_filename_component(name ${test_source} NAME_WE)
        set(target ${label}_${name})
        add_executable(${target} ${test_source})
        target_link_libraries(${target} PRIVATE quorvia_test_support ${ARG_LIBS} Qt6::Test)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${label})
        add_test(NAME ${label}/${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${target}>)
        set_tests_properties(${label}/${name} PROPERTIES
            LABELS ${label}
            TIMEOUT 120
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVIA_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVIA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
    endforeach()
endfunction()
