# Small Windows programs built from tools/windows_programs with the MinGW-w64 C compiler: the
# stand-ins for game launchers and games that the demo prefix and the Wine test run under Wine.
#
# stelo_windows_program(<exe> <source name> [ICON <ico>] [VERSION <a.b.c.d>] [DEFINES <NAME=value>...])
# builds <exe> from tools/windows_programs/<source name>.c, with the icon file <ico> and a version
# resource of that file version (what Windows shows as the program's version) as its resources.
set(STELO_WINDOWS_PROGRAM_SOURCE ${PROJECT_SOURCE_DIR}/tools/windows_programs)

if(NOT STELO_MINGW_GCC)
    find_program(STELO_MINGW_GCC x86_64-w64-mingw32-gcc)
    find_program(STELO_MINGW_WINDRES x86_64-w64-mingw32-windres)
    find_program(STELO_CPP cpp)
    if(NOT STELO_MINGW_GCC OR NOT STELO_MINGW_WINDRES OR NOT STELO_CPP)
        message(FATAL_ERROR "The demo's Windows programs need gcc-mingw-w64-x86-64, "
                            "binutils-mingw-w64-x86-64 and cpp (scripts/install-deps.sh installs them)")
    endif()
endif()

function(stelo_windows_program exe source)
    cmake_parse_arguments(ARG "" "ICON;VERSION" "DEFINES" ${ARGN})
    set(work ${exe}.parts)
    file(MAKE_DIRECTORY ${work})
    set(inputs ${STELO_WINDOWS_PROGRAM_SOURCE}/${source}.c)
    set(depends ${STELO_WINDOWS_PROGRAM_SOURCE}/${source}.c)
    set(commands)
    set(resources)
    if(ARG_ICON)
        string(APPEND resources "1 ICON \"${ARG_ICON}\"\n")
        list(APPEND depends ${ARG_ICON})
    endif()
    if(ARG_VERSION)
        if(NOT ARG_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
            message(FATAL_ERROR "stelo_windows_program: VERSION ${ARG_VERSION} is not a.b.c.d")
        endif()
        string(REPLACE "." "," words ${ARG_VERSION})
        string(APPEND resources "1 VERSIONINFO\nFILEVERSION ${words}\nPRODUCTVERSION ${words}\nBEGIN\n"
            "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904b0\"\n    BEGIN\n"
            "      VALUE \"FileVersion\", \"${ARG_VERSION}\"\n"
            "      VALUE \"ProductVersion\", \"${ARG_VERSION}\"\n    END\n  END\n"
            "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n")
    endif()
    if(resources)
        # Written only when it changes, so that a configure does not rebuild the program.
        file(CONFIGURE OUTPUT ${work}/resources.rc CONTENT "${resources}" @ONLY)
        list(APPEND commands COMMAND ${STELO_MINGW_WINDRES} --preprocessor=${STELO_CPP} -F pe-x86-64
             ${work}/resources.rc -O coff -o ${work}/resources.o)
        list(APPEND inputs ${work}/resources.o)
        list(APPEND depends ${work}/resources.rc)
    endif()
    set(defines)
    foreach(define IN LISTS ARG_DEFINES)
        list(APPEND defines -D${define})
    endforeach()
    add_custom_command(OUTPUT ${exe}
        ${commands}
        COMMAND ${STELO_MINGW_GCC} -O2 -Wall -Wextra -Werror -municode -mwindows -s ${defines} ${inputs}
                -o ${exe}
        DEPENDS ${depends} VERBATIM)
endfunction()
