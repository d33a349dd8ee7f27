# Precompiled headers. Two small host targets each compile one (cmake/pch/<kind>.h: headless, ui);
# every other target reuses the one of its kind instead of compiling its own. GCC refuses a
# precompiled header built with other flags, and -Winvalid-pch says so: the test suites use the ui
# one, because Qt Test defines a macro per suite that its own headers read.
option(QUORVIA_PCH "Precompile the common standard and Qt headers" ON)
function(quorvia_pch_host kind)
    if(QUORVIA_PCH)
        add_library(quorvia_pch_${kind} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
        set_target_properties(quorvia_pch_${kind} PROPERTIES AUTOMOC OFF AUTORCC OFF)
        target_link_libraries(quorvia_pch_${kind} PRIVATE ${ARGN})
        target_precompile_headers(quorvia_pch_${kind} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${kind}.h)
    endif()
endfunction()
if(QUORVIA_PCH)
    add_compile_options(-Winvalid-pch)
endif()
quorvia_pch_host(headless Qt6::Core Qt6::Network)
quorvia_pch_host(ui Qt6::Core Qt6::Network Qt6::Gui Qt6::Widgets)

# quorvia_use_pch(<target> <headless|ui>)
function(quorvia_use_pch target kind)
    if(QUORVIA_PCH)
        target_precompile_headers(${target} REUSE_FROM quorvia_pch_${kind})
    endif()
endfunction()

# quorvia_library(<name> [HEADLESS] [DIR subfolder] [EXCLUDE subfolders...] [ONLY files...]
#                  [SKIP files...] [DEPENDS libs...])
# One static library quorvia_<name> from the source files of the calling folder (recursively), or
# of DIR under it; EXCLUDE leaves sub-folders out, ONLY takes just the named files (names without
# extension: both the .h and the .cpp), SKIP leaves named files out. A HEADLESS library may use no
# widget, web engine or multimedia header and no header of a library above it: the test run
# checks that (scripts/check-layers) against the file lists written to <build>/layers/.
function(quorvia_library name)
    cmake_parse_arguments(ARG "HEADLESS" "DIR" "EXCLUDE;ONLY;SKIP;DEPENDS" ${ARGN})
    set(root ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_DIR)
        set(root ${root}/${ARG_DIR})
    endif()
    if(ARG_ONLY)
        set(sources "")
        foreach(file IN LISTS ARG_ONLY)
            foreach(ext h cpp)
                if(EXISTS ${root}/${file}.${ext})
                    list(APPEND sources ${root}/${file}.${ext})
                endif()
            endforeach()
        endforeach()
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h ${root}/*.qrc)
        foreach(sub IN LISTS ARG_EXCLUDE)
            list(FILTER sources EXCLUDE REGEX "^${root}/${sub}/")
        endforeach()
        foreach(file IN LISTS ARG_SKIP)
            list(REMOVE_ITEM sources ${root}/${file}.h ${root}/${file}.cpp)
        endforeach()
    endif()
    if(sources)
        add_library(quorvia_${name} STATIC ${sources})
        target_include_directories(quorvia_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(quorvia_${name} PUBLIC ${ARG_DEPENDS})
        # Batched compilation: two files of one library may not define file-local things of the
        # same name (give helpers distinct names, or share them through a header).
        set_target_properties(quorvia_${name} PROPERTIES UNITY_BUILD ${QUORVIA_UNITY} UNITY_BUILD_BATCH_SIZE 8)
        if(ARG_HEADLESS)
            quorvia_use_pch(quorvia_${name} headless)
        else()
            quorvia_use_pch(quorvia_${name} ui)
        endif()
    else()
        # A module with no screens yet: its screen library is its data library.
        add_library(quorvia_${name} INTERFACE)
        target_link_libraries(quorvia_${name} INTERFACE ${ARG_DEPENDS})
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVIA_LIBRARIES quorvia_${name})
    set(kind ui)
    if(ARG_HEADLESS)
        set(kind headless)
    endif()
    list(JOIN sources "\n" listed)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers/${kind}/quorvia_${name}.txt CONTENT "${listed}\n")
endfunction()

# quorvia_module(<folder> DATA files... [DEPENDS libs...])
# A module folder of src/ as two libraries: quorvia_<folder>_data, its managers, parsers and
# pagers (the files named under DATA), which links only core; and quorvia_<folder>, its screens
# (every other file), over the data part, the shell and DEPENDS.
function(quorvia_module folder)
    cmake_parse_arguments(ARG "" "" "DATA;DEPENDS" ${ARGN})
    quorvia_library(${folder}_data HEADLESS ONLY ${ARG_DATA} DEPENDS quorvia_core)
    quorvia_library(${folder} SKIP ${ARG_DATA} DEPENDS quorvia_${folder}_data quorvia_shell ${ARG_DEPENDS})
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
        quorvia_use_pch(${target} ui)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${label})
        add_test(NAME ${label}/${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${target}>)
        set_tests_properties(${label}/${name} PROPERTIES
            LABELS ${label}
            TIMEOUT 120
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVIA_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVIA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
    endforeach()
endfunction()
