# Files the program finds beside itself at run time.

# --- Language files -------------------------------------------------------------------------
# The folder "linguagens" beside the program holds one text file per interface language. Every
# program and test target links `vexa`, so making it depend on the copy keeps the folder
# current for whichever target is built.
file(GLOB VEXA_LANGUAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/linguagens/*)
set(VEXA_LANGUAGE_OUTPUTS)
foreach(source ${VEXA_LANGUAGE_FILES})
    get_filename_component(name ${source} NAME)
    set(target_file ${VEXA_RUNTIME_DIR}/linguagens/${name})
    add_custom_command(OUTPUT ${target_file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXA_RUNTIME_DIR}/linguagens
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target_file}
        DEPENDS ${source}
        COMMENT "Copying language file ${name}"
        VERBATIM)
    list(APPEND VEXA_LANGUAGE_OUTPUTS ${target_file})
endforeach()
add_custom_target(vexa_languages ALL DEPENDS ${VEXA_LANGUAGE_OUTPUTS})
add_dependencies(vexa vexa_languages)
# --- end of language files ------------------------------------------------------------------

# --- Generated databases --------------------------------------------------------------------
# The settings template "vexaadmin.db" and the picture database "master.db" are built from
# the text sources in resources/templates by a small generator of ours (it also draws the
# branding pictures), so no binary database is kept in the repository.
add_executable(vexa_resgen
    tools/resgen/main.cpp tools/resgen/Artwork.cpp tools/resgen/Artwork.h)
target_link_libraries(vexa_resgen PRIVATE Qt6::Gui PkgConfig::SQLITE3)

set(VEXA_SETTINGS_TEMPLATE_SOURCE ${CMAKE_SOURCE_DIR}/resources/templates/vexaadmin.sql)
set(VEXA_PICTURES_SOURCE ${CMAKE_SOURCE_DIR}/resources/templates/master.sql)
add_custom_command(OUTPUT ${VEXA_RUNTIME_DIR}/vexaadmin.db
    COMMAND vexa_resgen settings ${VEXA_SETTINGS_TEMPLATE_SOURCE}
            ${VEXA_RUNTIME_DIR}/vexaadmin.db
    DEPENDS vexa_resgen ${VEXA_SETTINGS_TEMPLATE_SOURCE}
    COMMENT "Generating the settings template vexaadmin.db"
    VERBATIM)
add_custom_command(OUTPUT ${VEXA_RUNTIME_DIR}/master.db
    COMMAND vexa_resgen pictures ${VEXA_PICTURES_SOURCE} ${VEXA_RUNTIME_DIR}/master.db
    DEPENDS vexa_resgen ${VEXA_PICTURES_SOURCE}
    COMMENT "Generating the picture database master.db"
    VERBATIM)
add_custom_target(vexa_databases ALL
    DEPENDS ${VEXA_RUNTIME_DIR}/vexaadmin.db ${VEXA_RUNTIME_DIR}/master.db)
add_dependencies(vexa vexa_databases)
# --- end of generated databases -------------------------------------------------------------

# --- Report templates -----------------------------------------------------------------------
# The folder "relatorios" beside the program holds the print templates (small text files the
# user may edit); the report layer reads them at each print.
file(GLOB VEXA_REPORT_TEMPLATES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/relatorios/*)
set(VEXA_REPORT_OUTPUTS)
foreach(source ${VEXA_REPORT_TEMPLATES})
    get_filename_component(name ${source} NAME)
    set(target_file ${VEXA_RUNTIME_DIR}/relatorios/${name})
    add_custom_command(OUTPUT ${target_file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXA_RUNTIME_DIR}/relatorios
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target_file}
        DEPENDS ${source}
        COMMENT "Copying report template ${name}"
        VERBATIM)
    list(APPEND VEXA_REPORT_OUTPUTS ${target_file})
endforeach()
add_custom_target(vexa_reports ALL DEPENDS ${VEXA_REPORT_OUTPUTS})
add_dependencies(vexa vexa_reports)
# --- end of report templates ----------------------------------------------------------------
