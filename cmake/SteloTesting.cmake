# The test executables whose code reads bytes from outside (files, registry, network replies,
# archives, plugin messages). The sanitizer pass of CI builds and runs these: it exists for the
# parsers of untrusted input, and a second full build of everything would double CI's time.
set(STELO_OUTSIDE_INPUT_TESTS
    test_vdf test_windows test_local_apps test_business test_utils test_engine_bridge test_playwatch
    test_manager test_platform_engine test_platform_win32 test_playwatch_plugin test_logbridge
    test_devbackend test_mod test_video_output_plugin)

if(NOT TARGET outside_input_tests)
    add_custom_target(outside_input_tests)
endif()

# The tests that show windows on the X server share one display under ctest: a window of one
# test over another's takes its pointer (a leave event), so they hold this lock and run in turn.
set(STELO_X_DISPLAY_LOCK x_display)

# stelo_discover_tests(<target> [X_DISPLAY] [ENVIRONMENT <vars...>]): registers the GoogleTest
# executable with ctest; one of the list above also gets the label "outside_input", one that
# shows windows on the X server (X_DISPLAY) the display lock.
function(stelo_discover_tests target)
    cmake_parse_arguments(ARG "X_DISPLAY" "" "ENVIRONMENT" ${ARGN})
    set(properties)
    if(ARG_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(ARG_X_DISPLAY)
        list(APPEND properties RESOURCE_LOCK ${STELO_X_DISPLAY_LOCK})
    endif()
    if(target IN_LIST STELO_OUTSIDE_INPUT_TESTS)
        list(APPEND properties LABELS outside_input)
        add_dependencies(outside_input_tests ${target})
    endif()
    if(properties)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    endif()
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
                # The test files of a folder share most of their headers: compiled in batches, their
                # headers are parsed once a batch, which halves a cold build of the tests. In a
                # batch g++ takes a test file for a header and would warn on every template of ours
                # that a test's local type instantiates.
                set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
                target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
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
