# Every test program also runs whole, all its tests in one process in a shuffled order, as the
# ctest test "whole.<program>" with the label "whole_program": a fault that needs two tests, or a
# test's teardown, shows only there. The seed is fixed so that a failing order can be run again;
# GoogleTest prints it.
set(STELO_TEST_SEED 1215 CACHE STRING "Seed of the shuffled order of the whole-program test runs")

# The tests that show windows on the X server share one display under ctest: a window of one
# test over another's takes its pointer (a leave event), so they hold this lock and run in turn.
set(STELO_X_DISPLAY_LOCK x_display)

# Test code is compiled without optimisation in every preset: the libraries it tests keep their
# preset's optimisation, and the test programs then compile in about two thirds of the time.
function(stelo_test_code target)
    target_compile_options(${target} PRIVATE -O0)
endfunction()

# stelo_discover_tests(<target> [X_DISPLAY] [TIMEOUT <seconds>] [LABELS <labels...>]
#                      [ENVIRONMENT <vars...>]): registers the GoogleTest executable with ctest, each
# test on its own and the program whole; one that shows windows on the X server (X_DISPLAY) holds
# the display lock. TIMEOUT and LABELS apply to each test on its own.
function(stelo_discover_tests target)
    cmake_parse_arguments(ARG "X_DISPLAY" "TIMEOUT" "ENVIRONMENT;LABELS" ${ARGN})
    stelo_test_code(${target})
    set(properties)
    if(ARG_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(ARG_X_DISPLAY)
        list(APPEND properties RESOURCE_LOCK ${STELO_X_DISPLAY_LOCK})
    endif()
    set(each_properties ${properties})
    if(ARG_LABELS)
        list(APPEND each_properties LABELS "${ARG_LABELS}")
    endif()
    if(ARG_TIMEOUT)
        list(APPEND each_properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(each_properties)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${each_properties})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    endif()
    add_test(NAME whole.${target}
        COMMAND ${target} --gtest_shuffle --gtest_random_seed=${STELO_TEST_SEED})
    set_tests_properties(whole.${target} PROPERTIES LABELS whole_program TIMEOUT 3600 ${properties})
endfunction()

# stelo_add_test_dirs(<dir> LIBS <targets...> [UI_LIBS <targets...> UI_DIRS <folders...>]
#                     [XCB_DIRS <folders...>]): every sub-folder of <dir> holding *_test.cpp files
# becomes one GoogleTest executable named test_<folder>, discovered by ctest, linked with LIBS, and
# those of UI_DIRS with UI_LIBS as well. Tests run on Qt's offscreen platform, those of XCB_DIRS on
# the X server (under Xvfb).
function(stelo_add_test_dirs dir)
    cmake_parse_arguments(ARG "" "PREFIX" "LIBS;UI_LIBS;UI_DIRS;XCB_DIRS" ${ARGN})
    file(GLOB children RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${dir}/${child} AND NOT child STREQUAL "support")
            file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/${child}/*_test.cpp)
            if(sources)
                set(target test_${ARG_PREFIX}${child})
                add_executable(${target} ${sources})
                stelo_compile_in_batches(${target})
                target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
                if(child IN_LIST ARG_UI_DIRS)
                    target_link_libraries(${target} PRIVATE ${ARG_UI_LIBS})
                endif()
                if(child IN_LIST ARG_XCB_DIRS)
                    stelo_discover_tests(${target} X_DISPLAY ENVIRONMENT "QT_QPA_PLATFORM=xcb")
                else()
                    stelo_discover_tests(${target} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
                endif()
            endif()
        endif()
    endforeach()
endfunction()
