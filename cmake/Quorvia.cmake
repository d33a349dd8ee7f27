# Precompiled headers. Small host targets each compile one (cmake/pch/<kind>.h: headless, ui);
# every other target reuses the one of its kind instead of compiling its own. GCC refuses a
# precompiled header built with other flags or other definitions that its headers read, and
# -Winvalid-pch says so: each set of flags has its own host (the test code's, the sanitized twins').
# The test code's (cmake/pch/test.h) holds Qt Test too, which is why the test code does not take
# the folder macros Qt Test's own target defines (see quorvia_qttest).
option(QUORVIA_PCH "Precompile the common standard and Qt headers" ON)

# Test code is compiled without the optimizer: it costs half as much to build, and the suites spend
# their time waiting on sockets, not in their own code.
set(QUORVIA_TEST_CODE_FLAGS -O0 -g1)

# Sanitized twins (see quorvia_twin): the suites run a second time against copies of every library
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
option(QUORVIA_SANITIZED_TESTS "Build sanitized twins of the libraries for a second test run" ON)
set(QUORVIA_TWINS OFF)
if(QUORVIA_SANITIZED_TESTS AND QUORVIA_BUILD_TESTS AND NOT QUORVIA_SANITIZE)
    set(QUORVIA_TWINS ON)
    add_custom_target(quorvia_sanitized)
endif()

# The one-definition check (see quorvia_odr): every library in GCC's link-time form, merged into
# one object, where GCC compares every type of one qualified name that two translation units define
# and fails on a difference. The optimized build's objects carry that form beside their code (fat
# objects: about a fifth more compile time there, instead of a second compile of every library);
# programs link the code only (-fno-lto).
set(QUORVIA_ODR OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUORVIA_SANITIZE)
    set(QUORVIA_ODR ON)
    add_link_options(-fno-lto)
endif()
set(QUORVIA_ODR_FLAGS "")
if(QUORVIA_ODR)
    set(QUORVIA_ODR_FLAGS -flto -ffat-lto-objects)
endif()
set(QUORVIA_TWIN_FLAGS -O0 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer)
set(QUORVIA_TWIN_LINK_FLAGS -fsanitize=address,undefined)

function(quorvia_pch_host kind header)
    cmake_parse_arguments(ARG "PIC" "" "FLAGS;LIBS" ${ARGN})
    if(QUORVIA_PCH)
        add_library(quorvia_pch_${kind} STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
        set_target_properties(quorvia_pch_${kind} PROPERTIES AUTOMOC OFF AUTORCC OFF)
        if(ARG_PIC)
            set_target_properties(quorvia_pch_${kind} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        endif()
        target_link_libraries(quorvia_pch_${kind} PRIVATE ${ARG_LIBS})
        target_compile_options(quorvia_pch_${kind} PRIVATE ${ARG_FLAGS})
        target_precompile_headers(quorvia_pch_${kind} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header}.h)
    endif()
endfunction()
if(QUORVIA_PCH)
    add_compile_options(-Winvalid-pch)
endif()
set(quorvia_headless_libs Qt6::Core Qt6::Network)
set(quorvia_ui_libs Qt6::Core Qt6::Network Qt6::Gui Qt6::Widgets)
quorvia_pch_host(headless headless LIBS ${quorvia_headless_libs} FLAGS ${QUORVIA_ODR_FLAGS})
quorvia_pch_host(ui ui LIBS ${quorvia_ui_libs} FLAGS ${QUORVIA_ODR_FLAGS})
quorvia_pch_host(test test LIBS quorvia_test_usage FLAGS ${QUORVIA_TEST_CODE_FLAGS})
if(QUORVIA_TWINS)
    quorvia_pch_host(headless_twin headless PIC LIBS ${quorvia_headless_libs} FLAGS ${QUORVIA_TWIN_FLAGS})
    quorvia_pch_host(ui_twin ui PIC LIBS ${quorvia_ui_libs} FLAGS ${QUORVIA_TWIN_FLAGS})
endif()

# quorvia_use_pch(<target> <headless|ui|test|headless_twin|ui_twin>)
# Also gives a headless or ui target the flags of its kind's host (the optimized build's fat
# objects), with or without precompiled headers.
function(quorvia_use_pch target kind)
    if(kind STREQUAL "headless" OR kind STREQUAL "ui")
        target_compile_options(${target} PRIVATE ${QUORVIA_ODR_FLAGS})
    endif()
    if(QUORVIA_PCH)
        target_precompile_headers(${target} REUSE_FROM quorvia_pch_${kind})
    endif()
endfunction()

# quorvia_twin(<target> <headless|ui>)
# When twins are on, <target>_twin: the same sources compiled with the sanitizers, linked against
# the twins of the quorvia_* libraries <target> links, built only for the sanitized test run.
function(quorvia_twin target kind)
    if(NOT QUORVIA_TWINS)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libs ${target} ${property})
        if(NOT libs)
            set(libs "")
        endif()
        # quorvia_core -> quorvia_core_twin, also inside $<LINK_ONLY:...>.
        list(TRANSFORM libs REPLACE "^(quorvia_[A-Za-z0-9_]+)$" "\\1_twin")
        list(TRANSFORM libs REPLACE "LINK_ONLY:(quorvia_[A-Za-z0-9_]+)>" "LINK_ONLY:\\1_twin>")
        set(${property} "${libs}")
    endforeach()
    if(type STREQUAL "INTERFACE_LIBRARY")
        add_library(${target}_twin INTERFACE)
        target_link_libraries(${target}_twin INTERFACE ${INTERFACE_LINK_LIBRARIES})
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    # Shared, unlike the libraries they copy: the unoptimized, instrumented code of every library is
    # large, and each suite linking its own copy of it took gigabytes of disk per build tree.
    add_library(${target}_twin SHARED EXCLUDE_FROM_ALL ${sources})
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS UNITY_BUILD
                     UNITY_BUILD_BATCH_SIZE)
        get_target_property(value ${target} ${property})
        if(value)
            set_property(TARGET ${target}_twin PROPERTY ${property} "${value}")
        endif()
    endforeach()
    set_property(TARGET ${target}_twin PROPERTY LINK_LIBRARIES "${LINK_LIBRARIES}")
    set_property(TARGET ${target}_twin PROPERTY INTERFACE_LINK_LIBRARIES "${INTERFACE_LINK_LIBRARIES}")
    target_compile_options(${target}_twin PRIVATE ${QUORVIA_TWIN_FLAGS})
    target_link_options(${target}_twin INTERFACE ${QUORVIA_TWIN_LINK_FLAGS})
    quorvia_use_pch(${target}_twin ${kind}_twin)
endfunction()

# quorvia_odr(<target>)
# When the check is on, the quorvia_odr target (quorvia_odr_link) reads the target's objects, which
# carry the link-time form (quorvia_use_pch gave them the flags).
function(quorvia_odr target)
    if(NOT QUORVIA_ODR)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVIA_ODR_OBJECTS $<TARGET_OBJECTS:${target}>)
    set_property(GLOBAL APPEND PROPERTY QUORVIA_ODR_TARGETS ${target})
endfunction()

# quorvia_odr_link(): the quorvia_odr target merges the link-time objects of every target given
# to quorvia_odr as one program would (-r: no code is generated) and fails on a type defined
# differently in two places (-Werror=odr) or a function or variable declared with two types
# (-Werror=lto-type-mismatch). Called once, after the last target.
function(quorvia_odr_link)
    if(NOT QUORVIA_ODR)
        return()
    endif()
    get_property(objects GLOBAL PROPERTY QUORVIA_ODR_OBJECTS)
    get_property(targets GLOBAL PROPERTY QUORVIA_ODR_TARGETS)
    set(merged ${CMAKE_BINARY_DIR}/odr/quorvia-odr.o)
    add_custom_command(OUTPUT ${merged}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/odr
        COMMAND ${CMAKE_CXX_COMPILER} -flto -Wodr -Werror=odr -Werror=lto-type-mismatch
                -r -nostdlib -o ${merged} ${objects}
        DEPENDS ${targets} ${objects}
        COMMAND_EXPAND_LISTS
        COMMENT "Checking that no two types or functions of one name differ across the libraries")
    add_custom_target(quorvia_odr DEPENDS ${merged})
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
    if(sources)
        quorvia_use_pch(quorvia_${name} ${kind})
    endif()
    quorvia_twin(quorvia_${name} ${kind})
    quorvia_odr(quorvia_${name})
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

# Everything test code may include: the sources, the test support, the site and the Qt modules the
# client links. Qt Multimedia and Qt WebEngine are the media and web libraries'
# (src/platform/loadable): a suite that reads their types links them itself (a suite that drives the
# engine's page through tests/support/webengine.h links Qt6::WebEngineWidgets), and the others show
# that the client runs without them.
# Qt Test's headers and library without the definitions its target adds to every user:
# QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR name the user's own folders, so they differ from
# suite to suite, and Qt Test's headers read them, which would void the one precompiled header of
# all the test code. They only serve QFINDTESTDATA; the suites find their data through
# QUORVIA_TEST_DATA instead.
add_library(quorvia_qttest INTERFACE)
target_include_directories(quorvia_qttest INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvia_qttest INTERFACE QT_TESTLIB_LIB)
target_link_libraries(quorvia_qttest INTERFACE $<LINK_ONLY:Qt6::Test>)

add_library(quorvia_test_usage INTERFACE)
target_include_directories(quorvia_test_usage INTERFACE
    ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(quorvia_test_usage INTERFACE Qt6::Core Qt6::Concurrent Qt6::Gui Qt6::Widgets Qt6::Network
    Qt6::Sql Qt6::WebSockets quorvia_qttest Qt6::OpenGLWidgets Qt6::DBus Qt6Keychain::Qt6Keychain)

# One test of a suite, "<test name>|<shard>" (no shard for a whole suite): its name and what it adds
# to the suite's environment.
function(quorvia_test_part part name_out environment_out)
    string(REPLACE "|" ";" part "${part}")
    list(GET part 0 test_name)
    list(GET part 1 shard)
    set(${name_out} ${test_name} PARENT_SCOPE)
    if(shard)
        set(${environment_out} ";QUORVIA_TEST_SHARD=${shard}" PARENT_SCOPE)
    else()
        set(${environment_out} "" PARENT_SCOPE)
    endif()
endfunction()

# quorvia_suite_properties(<label>/<name> | sanitized/<label>/<name> PROPERTIES ...)
# set_tests_properties for a suite's tests: the suite, or each of its shards when it is split.
function(quorvia_suite_properties test)
    string(REGEX REPLACE "^sanitized/" "" suite ${test})
    string(REPLACE "/" "_" key ${suite})
    get_property(count GLOBAL PROPERTY QUORVIA_SHARDS_${key})
    if(count)
        foreach(k RANGE 1 ${count})
            set_tests_properties(${test}_${k}of${count} ${ARGN})
        endforeach()
    else()
        set_tests_properties(${test} ${ARGN})
    endif()
endfunction()

# quorvia_tests(<label> [LIBS libs...] [WRAPPER command] [SHARDS <name> <count> ...])
# Every tst_*.cpp in the calling folder becomes one test program, labelled by folder. Its code is
# compiled once; with twins on, it is linked a second time against the sanitized twins into a
# test named sanitized/<label>/<name>, labelled "sanitized", built by the quorvia_sanitized target
# and skipped by ctest where that target was not built.
# A suite named in SHARDS runs as <count> tests, <label>/<name>_<k>of<count> (and their twins),
# each its own process taking every count-th row (QUORVIA_TEST_SHARD, read by the suite's init()
# through QUORVIA_SKIP_OUTSIDE_SHARD): a long walk keeps a wide margin to its limit on a busy
# machine and its parts run side by side, while the rows stay in one table.
function(quorvia_tests label)
    cmake_parse_arguments(ARG "" "" "LIBS;WRAPPER;SHARDS" ${ARGN})
    set(shards ${ARG_SHARDS})
    while(shards)
        list(POP_FRONT shards shard_name shard_count)
        set(shards_of_${shard_name} ${shard_count})
        set_property(GLOBAL PROPERTY QUORVIA_SHARDS_${label}_${shard_name} ${shard_count})
    endwhile()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    set(environment "QT_QPA_PLATFORM=offscreen;QUORVIA_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVIA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
    set(libs ${ARG_LIBS} quorvia_core quorvia_platform_ui)
    set(twin_libs ${libs})
    list(TRANSFORM twin_libs REPLACE "^(quorvia_[A-Za-z0-9_]+)$" "\\1_twin")
    foreach(test_source IN LISTS tests)
        get_filename_component(name ${test_source} NAME_WE)
        set(target ${label}_${name})
        if(DEFINED shards_of_${name})
            # A shard that does not skip the other shards' rows runs them all.
            file(READ ${test_source} test_text)
            string(FIND "${test_text}" "QUORVIA_SKIP_OUTSIDE_SHARD()" skips)
            if(skips EQUAL -1)
                message(FATAL_ERROR "${name} is split into shards, but its init() lacks QUORVIA_SKIP_OUTSIDE_SHARD()")
            endif()
        endif()
        # Each suite includes its own <name>.moc: one moc run makes it, without the per-target
        # scan (and its empty mocs_compilation.cpp to compile) of AUTOMOC.
        set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
        add_library(${target}_code OBJECT ${test_source} ${moc_dir}/${name}.moc)
        set_target_properties(${target}_code PROPERTIES AUTOMOC OFF)
        qt_generate_moc(${test_source} ${moc_dir}/${name}.moc TARGET ${target}_code)
        target_include_directories(${target}_code PRIVATE ${moc_dir})
        target_link_libraries(${target}_code PRIVATE quorvia_test_usage)
        target_compile_options(${target}_code PRIVATE ${QUORVIA_TEST_CODE_FLAGS})
        quorvia_use_pch(${target}_code test)

        # The programs have no sources of their own: their code object carries the moc output.
        add_executable(${target})
        target_link_libraries(${target} PRIVATE ${target}_code quorvia_test_support ${libs})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${label} AUTOMOC OFF)
        # Each shard of a split suite, or the suite whole: a name and the environment it adds.
        set(parts "")
        if(DEFINED shards_of_${name})
            foreach(k RANGE 1 ${shards_of_${name}})
                list(APPEND parts "${name}_${k}of${shards_of_${name}}|${k}/${shards_of_${name}}")
            endforeach()
        else()
            set(parts "${name}|")
        endif()
        foreach(part IN LISTS parts)
            quorvia_test_part("${part}" test_name part_environment)
            # Time-outs that a suite meets on two busy cores (a sanitized twin runs a few times
            # slower): they end a hung suite, never a slow one.
            add_test(NAME ${label}/${test_name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${target}>)
            set_tests_properties(${label}/${test_name} PROPERTIES LABELS ${label} TIMEOUT 300
                ENVIRONMENT "${environment}${part_environment}")
        endforeach()

        if(QUORVIA_TWINS)
            add_executable(${target}_twin EXCLUDE_FROM_ALL)
            # The twins come first: the loader binds each symbol to the first library that exports
            # it, and a Qt library a suite links itself (Qt WebEngine's, built without type
            # information) exports some of the standard library's inline vtables too.
            target_link_libraries(${target}_twin PRIVATE ${twin_libs} ${target}_code quorvia_test_support)
            set_target_properties(${target}_twin PROPERTIES
                RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/sanitized/${label}
                OUTPUT_NAME ${target} AUTOMOC OFF)
            add_dependencies(quorvia_sanitized ${target}_twin)
            foreach(part IN LISTS parts)
                quorvia_test_part("${part}" test_name part_environment)
                add_test(NAME sanitized/${label}/${test_name}
                    COMMAND ${CMAKE_SOURCE_DIR}/scripts/if-built ${ARG_WRAPPER} $<TARGET_FILE:${target}_twin>)
                # Qt Test's own limit on one test function (5 minutes) follows the suite's.
                # Leaks at exit belong to the libraries' process-wide state; Qt WebEngine frees some
                # of its objects through a base type, which ASan reports as a type mismatch outside
                # our code.
                set_tests_properties(sanitized/${label}/${test_name} PROPERTIES
                    LABELS sanitized TIMEOUT 900 SKIP_RETURN_CODE 77
                    ENVIRONMENT "${environment}${part_environment};QTEST_FUNCTION_TIMEOUT=900000;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
            endforeach()
        endif()
    endforeach()
endfunction()
