# stelo_add_plugin(<target> SOURCES <files...> EXPORTS <symbols...> [OUTPUT_DIRECTORY <dir>]): a plugin
# library for the host runner, named <target>.so, placed beside the stelo executable unless told
# otherwise. Only the listed symbols are visible; everything else, the engine and any library
# compiled in included, stays private to the plugin.
function(stelo_add_plugin target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;EXPORTS" ${ARGN})
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    endif()
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        AUTOMOC OFF
        AUTOUIC OFF
        AUTORCC OFF
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
    list(JOIN ARG_EXPORTS ";\n    " exports)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    # Written only when its content changes: the map is a link dependency, and a new time stamp
    # alone would relink the plugin on every configure.
    file(WRITE ${script}.new "{\n  global:\n    ${exports};\n  local:\n    *;\n};\n")
    file(COPY_FILE ${script}.new ${script} ONLY_IF_DIFFERENT)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
    target_link_libraries(${target} PRIVATE stelo_platform)
endfunction()
