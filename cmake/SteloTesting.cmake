# stelo_add_test_dirs(<dir> LIBS <targets...> [XCB_DIRS <folders...>]): every sub-folder of <dir>
# holding *_test.cpp files becomes one GoogleTest executable named test_<folder>, discovered by
# ctest. Tests run on Qt's offscreen platform, those of XCB_DIRS on the X server (under Xvfb).
function(stelo_add_test_dirs dir)
    cmake_parse_arguments(ARG "" "PREFIX" "LIBS;XCB_DIRS" ${ARGN})
    file(GLOB children RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${dir}/${child} AND NOT child STREQUAL "support")
            file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/${child}/*_test.cpp)
            if(sources)
                set(target test_${ARG_PREFIX}${child})
                add_executable(${target} ${sources})
                target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
                set(platform offscreen)
                if(child IN_LIST ARG_XCB_DIRS)
                    set(platform xcb)
                endif()
                gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
            endif()
        endif()
    endforeach()
endfunction()
