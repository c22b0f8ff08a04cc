# The fuzz targets and the area libraries each one reads through; shared by
# fuzz/ (libFuzzer builds) and tests/fuzzreplay/ (corpus replay in the normal
# build). A target whose libraries are not part of the build is left out.
set(TESSARY_FUZZ_TARGETS
    comicinfo_xml
    epub_package
    archive
    http_request
    theme_json
    record_stream
    library_list
    search_query
    local_socket_frame
    api_sync_update
    comic_pages
    api_routes)
set(TESSARY_FUZZ_LIBS_comicinfo_xml tessary_library)
set(TESSARY_FUZZ_LIBS_epub_package tessary_comic)
set(TESSARY_FUZZ_LIBS_archive tessary_comic)
set(TESSARY_FUZZ_LIBS_http_request tessary_http)
set(TESSARY_FUZZ_LIBS_theme_json tessary_gui)
set(TESSARY_FUZZ_LIBS_record_stream tessary_db)
set(TESSARY_FUZZ_LIBS_library_list tessary_library)
set(TESSARY_FUZZ_LIBS_search_query tessary_search tessary_db Qt6::Sql)
set(TESSARY_FUZZ_LIBS_local_socket_frame tessary_server)
set(TESSARY_FUZZ_LIBS_api_sync_update tessary_api tessary_server)
set(TESSARY_FUZZ_LIBS_comic_pages tessary_library tessary_comic)
set(TESSARY_FUZZ_LIBS_api_routes tessary_web tessary_server tessary_api tessary_library tessary_db tessary_comic tessary_http)

# The names of the targets that can be built here, in `out`.
function(tessary_available_fuzz_targets out)
    set(available)
    foreach(name ${TESSARY_FUZZ_TARGETS})
        set(ok TRUE)
        foreach(lib ${TESSARY_FUZZ_LIBS_${name}})
            if(NOT TARGET ${lib})
                set(ok FALSE)
            endif()
        endforeach()
        if(ok AND EXISTS ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
            list(APPEND available ${name})
        endif()
    endforeach()
    set(${out} ${available} PARENT_SCOPE)
endfunction()
