# Checks the shape of the core (run by CTest as tst_dependencygraph):
#  - the include dependencies between the folders of common/ have no cycle,
#    and the HTTP handler areas (api, web) never include the server area;
#  - the link dependencies between the tessary_* libraries have no cycle;
#  - none of the viewer's libraries links Qt Sql, directly or through another.
# Arguments (-D): SOURCE_DIR, the tree's root; LINKS_FILE, written at
# configure time with LINKS_<target> (direct link libraries) for every
# library and TESSARY_LIBRARY_TARGETS, TESSARY_VIEWER_LIBRARIES.
cmake_minimum_required(VERSION 3.25)

set(failures "")

# Every node reachable from start through the edges EDGES_<prefix>_<node>.
function(reachable prefix start out)
    set(seen "")
    set(todo ${EDGES_${prefix}_${start}})
    while(todo)
        list(POP_FRONT todo node)
        if(NOT node IN_LIST seen)
            list(APPEND seen ${node})
            list(APPEND todo ${EDGES_${prefix}_${node}})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# --- Folders: the first path element of each quoted include ----------------
file(GLOB entries RELATIVE ${SOURCE_DIR}/common ${SOURCE_DIR}/common/*)
set(folders "")
foreach(entry ${entries})
    if(IS_DIRECTORY ${SOURCE_DIR}/common/${entry})
        list(APPEND folders ${entry})
    endif()
endforeach()

foreach(folder ${folders})
    set(EDGES_folder_${folder} "")
    file(GLOB_RECURSE files ${SOURCE_DIR}/common/${folder}/*.h ${SOURCE_DIR}/common/${folder}/*.cpp)
    foreach(file ${files})
        file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
            # The logger and the utilities are the core's, reached by their own names.
            if(target STREQUAL "log" OR target STREQUAL "util")
                set(target core)
            endif()
            if(target IN_LIST folders AND NOT target STREQUAL folder AND NOT target IN_LIST EDGES_folder_${folder})
                list(APPEND EDGES_folder_${folder} ${target})
                file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
                set(WHERE_${folder}_${target} ${where})
            endif()
        endforeach()
    endforeach()
endforeach()

foreach(folder ${folders})
    reachable(folder ${folder} below)
    if(folder IN_LIST below)
        list(JOIN EDGES_folder_${folder} ", " direct)
        list(APPEND failures "common/${folder} depends on itself through its includes (it includes ${direct})")
    endif()
endforeach()
foreach(handlers api web)
    if(server IN_LIST EDGES_folder_${handlers})
        list(APPEND failures "common/${handlers} includes server/ (${WHERE_${handlers}_server})")
    endif()
endforeach()

# --- Libraries ---------------------------------------------------------------
include(${LINKS_FILE})
foreach(library ${TESSARY_LIBRARY_TARGETS})
    set(EDGES_link_${library} ${LINKS_${library}})
endforeach()
foreach(library ${TESSARY_LIBRARY_TARGETS})
    reachable(link ${library} below)
    if(library IN_LIST below)
        list(APPEND failures "${library} links itself through ${LINKS_${library}}")
    endif()
endforeach()
foreach(library ${TESSARY_VIEWER_LIBRARIES})
    reachable(link ${library} below)
    if(Qt6::Sql IN_LIST below OR Qt::Sql IN_LIST below)
        list(APPEND failures "the viewer's library ${library} links Qt Sql")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layering check failed:\n  ${text}")
endif()
list(LENGTH folders folderCount)
list(LENGTH TESSARY_LIBRARY_TARGETS libraryCount)
message(STATUS "Layering: ${folderCount} folders and ${libraryCount} libraries without cycles; the viewer's libraries link no Qt Sql")
