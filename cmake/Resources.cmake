# Files the program finds beside itself at run time.

# Copies every file of resources/<folder> to <folder> beside the program, through a target that
# `vexa` depends on: every program and test target links `vexa`, so the folder stays current
# for whichever target is built.
function(vexa_copy_resource_folder folder target what)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/${folder}/*)
    set(outputs)
    foreach(source ${sources})
        get_filename_component(name ${source} NAME)
        set(target_file ${VEXA_RUNTIME_DIR}/${folder}/${name})
        add_custom_command(OUTPUT ${target_file}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXA_RUNTIME_DIR}/${folder}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target_file}
            DEPENDS ${source}
            COMMENT "Copying ${what} ${name}"
            VERBATIM)
        list(APPEND outputs ${target_file})
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
    add_dependencies(vexa ${target})
endfunction()

# --- Language files -------------------------------------------------------------------------
# The folder "linguagens" beside the program holds one text file per interface language.
vexa_copy_resource_folder(linguagens vexa_languages "language file")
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
vexa_copy_resource_folder(relatorios vexa_reports "report template")
# --- end of report templates ----------------------------------------------------------------

# --- Manual ---------------------------------------------------------------------------------
# The folder "manual" beside the program holds the help pages; Help › Manual opens its
# index.html in the desktop's browser.
vexa_copy_resource_folder(manual vexa_manual "manual page")
# --- end of manual --------------------------------------------------------------------------
