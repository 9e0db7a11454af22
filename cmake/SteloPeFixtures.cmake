# Small Windows executables built from platform/tests/fixtures/pe with the MinGW binutils, for
# the tests of the PE reader and the file versions. stelo_use_pe_fixtures(<target>) makes a test
# depend on them and gives it STELO_PE_FIXTURE_DIR.
set(STELO_PE_FIXTURE_SOURCE ${PROJECT_SOURCE_DIR}/platform/tests/fixtures/pe)
set(STELO_PE_FIXTURE_DIR ${PROJECT_BINARY_DIR}/fixtures/pe)

if(NOT TARGET stelo_pe_fixtures)
    find_program(STELO_MINGW_WINDRES x86_64-w64-mingw32-windres)
    find_program(STELO_MINGW_AS x86_64-w64-mingw32-as)
    find_program(STELO_MINGW_LD x86_64-w64-mingw32-ld)
    find_program(STELO_CPP cpp)
    if(NOT STELO_MINGW_WINDRES OR NOT STELO_MINGW_AS OR NOT STELO_MINGW_LD OR NOT STELO_CPP)
        message(FATAL_ERROR "The PE test fixtures need binutils-mingw-w64-x86-64 and cpp "
                            "(scripts/install-deps.sh installs them)")
    endif()

    set(dir ${STELO_PE_FIXTURE_DIR})
    set(src ${STELO_PE_FIXTURE_SOURCE})
    add_custom_command(OUTPUT ${dir}/start64.o ${dir}/start32.o
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${STELO_MINGW_AS} ${src}/start.s -o ${dir}/start64.o
        COMMAND ${STELO_MINGW_AS} --32 ${src}/start.s -o ${dir}/start32.o
        DEPENDS ${src}/start.s VERBATIM)

    # stelo_pe_fixture(<name> <64|32> [<resource script>])
    function(stelo_pe_fixture name bits)
        set(objects ${dir}/start${bits}.o)
        set(depends ${dir}/start${bits}.o)
        if(bits STREQUAL "32")
            set(rc_target pe-i386)
            set(link_options -m i386pe -T ${src}/pe32.ld)
            list(APPEND depends ${src}/pe32.ld)
        else()
            set(rc_target pe-x86-64)
            set(link_options)
        endif()
        if(ARGN)
            set(rc ${ARGN})
            add_custom_command(OUTPUT ${dir}/${name}.res.o
                COMMAND ${STELO_MINGW_WINDRES} --preprocessor=${STELO_CPP} -F ${rc_target}
                        ${src}/${rc} -O coff -o ${dir}/${name}.res.o
                DEPENDS ${src}/${rc} ${dir}/start${bits}.o VERBATIM)
            list(APPEND objects ${dir}/${name}.res.o)
            list(APPEND depends ${dir}/${name}.res.o)
        endif()
        add_custom_command(OUTPUT ${dir}/${name}.exe
            COMMAND ${STELO_MINGW_LD} ${link_options} -s -e _start ${objects} -o ${dir}/${name}.exe
            DEPENDS ${depends} VERBATIM)
        set_property(GLOBAL APPEND PROPERTY STELO_PE_FIXTURE_FILES ${dir}/${name}.exe)
    endfunction()

    stelo_pe_fixture(version64 64 version_2_3_4_5.rc)
    stelo_pe_fixture(version32 32 version_1_0_10_0.rc)
    stelo_pe_fixture(data64 64 data_only.rc)
    stelo_pe_fixture(plain64 64)
    get_property(files GLOBAL PROPERTY STELO_PE_FIXTURE_FILES)
    add_custom_target(stelo_pe_fixtures DEPENDS ${files})
endif()

function(stelo_use_pe_fixtures target)
    add_dependencies(${target} stelo_pe_fixtures)
    target_compile_definitions(${target} PRIVATE STELO_PE_FIXTURE_DIR="${STELO_PE_FIXTURE_DIR}")
endfunction()

