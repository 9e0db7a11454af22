# stelo_generate_l10n(CORE_SOURCES <var> UI_SOURCES <var> OUTPUT_DIR <var>): generates, from the
# catalog files in app/src/l10n/catalogs, the accessors of S and the catalogs (for stelo_core) and
# the QML text object (for stelo_ui). The locales are listed in the order the catalog loader tries them.
function(stelo_generate_l10n)
    cmake_parse_arguments(ARG "" "CORE_SOURCES;UI_SOURCES;OUTPUT_DIR" "" ${ARGN})
    set(catalog_dir ${PROJECT_SOURCE_DIR}/app/src/l10n/catalogs)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
    set(locales de en es fr ja ko zh_CN)

    set(inputs ${catalog_dir}/accessors.json)
    set(core ${out}/intl/messages_catalogs.h ${out}/l10n/s.h ${out}/l10n/s.cpp ${out}/l10n/s_accessor_table.h)
    foreach(locale IN LISTS locales)
        list(APPEND inputs ${catalog_dir}/${locale}.json)
        list(APPEND core ${out}/intl/messages_${locale}.cpp)
    endforeach()
    set(ui ${out}/l10n/s_qml.h ${out}/l10n/s_qml.cpp)

    # The generator is built with the rest, sanitizers included; its exit at the end of a build
    # step is no place to report leaks.
    add_custom_command(
        OUTPUT ${core} ${ui}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:stelo_l10ngen> ${catalog_dir} ${out} ${locales}
        DEPENDS stelo_l10ngen ${inputs}
        COMMENT "Generating texts and catalogs from ${catalog_dir}"
        VERBATIM)
    set(${ARG_CORE_SOURCES} ${core} PARENT_SCOPE)
    set(${ARG_UI_SOURCES} ${ui} PARENT_SCOPE)
    set(${ARG_OUTPUT_DIR} ${out} PARENT_SCOPE)
endfunction()
