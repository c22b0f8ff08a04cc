# tessary_add_translations(TARGET TS_FILE ...)
# Compiles each Qt translation source with lrelease into the folder
# "languages" beside the programs, where the translation loader looks, and
# makes TARGET depend on the compiled files.
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)

function(tessary_add_translations target)
    set(outputs)
    foreach(source ${ARGN})
        get_filename_component(absolute ${source} ABSOLUTE)
        get_filename_component(name ${source} NAME_WE)
        set(output ${PROJECT_BINARY_DIR}/bin/languages/${name}.qm)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/bin/languages
            COMMAND Qt6::lrelease -silent ${absolute} -qm ${output}
            DEPENDS ${absolute} Qt6::lrelease
            VERBATIM)
        list(APPEND outputs ${output})
    endforeach()
    add_custom_target(${target}_translations ALL DEPENDS ${outputs})
    add_dependencies(${target} ${target}_translations)
endfunction()
