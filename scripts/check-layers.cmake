cmake_minimum_required(VERSION 3.25)

# The include check of the source folders: a folder of src/ includes only its own and
# lower folders, lowest first in LAYERS below; rules includes only itself, the standard
# library and headers of lower folders that include nothing but the standard library
# (platform/utf8.h); the match (src/match) includes none of the engine's scene and the match
# core (src/match/core) not even the profile; frontend includes only platform and itself;
# src/main.cpp includes anything.
# Prints every offending include as file:line and fails.
#
#   cmake -DSOURCE_DIR=<repo>/src [-DALLOW_LIST=<file>] -P scripts/check-layers.cmake
#
# ALLOW_LIST names includes tolerated for now, one "<file> -> <included path>" a line
# (file relative to SOURCE_DIR's parent, '#' starts a comment; "<file> -> *" tolerates the
# whole file). Entries that no longer match anything are reported, so the list only shrinks.

set(LAYERS platform rules profile services match opponent match_ui app)
# Folders outside the ordered stack, with the folders each may include.
set(SIDE_LAYERS frontend)
set(frontend_MAY_INCLUDE platform frontend)
# Folders of the stack held to fewer folders than the order allows; their angled includes
# must be standard library headers (no '/' and no extension).
set(PURE_LAYERS rules)
set(rules_MAY_INCLUDE rules)
list(JOIN LAYERS " < " LAYER_TEXT)
# The match core (src/match/core) is the match without a scene: beside the standard
# library it includes only the rules, itself and these headers, none of the engine's
# scene, widgets, sequences, sounds or texts.
set(MATCH_CORE_MAY_INCLUDE platform/random.h platform/math.h match/match_history.h match/match_outcome.h)
list(JOIN MATCH_CORE_MAY_INCLUDE ", " MATCH_CORE_TEXT)
# The rest of src/match is the match's model too: beside the lower folders of plain values
# (rules, profile) it includes only these engine headers, none of the scene, widgets,
# sequences, sounds, input or the services built on them; the screen lives in match_ui.
set(MATCH_MAY_INCLUDE_FOLDERS rules profile match)
set(MATCH_MAY_INCLUDE platform/random.h platform/math.h platform/log.h platform/settings_store.h
    platform/utf8.h platform/text_format.h)
list(JOIN MATCH_MAY_INCLUDE ", " MATCH_TEXT)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "check-layers: SOURCE_DIR is not a directory: '${SOURCE_DIR}'")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
get_filename_component(ROOT_DIR "${SOURCE_DIR}" DIRECTORY)

set(allowed_entries)
if(ALLOW_LIST)
    if(NOT EXISTS "${ALLOW_LIST}")
        message(FATAL_ERROR "check-layers: allow-list not found: ${ALLOW_LIST}")
    endif()
    file(STRINGS "${ALLOW_LIST}" allow_lines)
    foreach(line IN LISTS allow_lines)
        string(REGEX REPLACE "#.*" "" line "${line}")
        string(STRIP "${line}" line)
        if(line STREQUAL "")
            continue()
        endif()
        if(NOT line MATCHES "^([^ ]+) +-> +([^ ]+)$")
            message(FATAL_ERROR "check-layers: allow-list line is not '<file> -> <include>': '${line}'")
        endif()
        list(APPEND allowed_entries "${CMAKE_MATCH_1} -> ${CMAKE_MATCH_2}")
    endforeach()
endif()
set(used_entries)

# May a file of folder `from` include a header of folder `to`? Sets ok to TRUE or FALSE.
function(may_include from to out)
    set(ok FALSE)
    if(from STREQUAL to)
        set(ok TRUE)
    elseif(from IN_LIST SIDE_LAYERS OR from IN_LIST PURE_LAYERS)
        if(to IN_LIST ${from}_MAY_INCLUDE)
            set(ok TRUE)
        endif()
    else()
        list(FIND LAYERS "${from}" from_rank)
        list(FIND LAYERS "${to}" to_rank)
        if(from_rank GREATER_EQUAL 0 AND to_rank GREATER_EQUAL 0 AND to_rank LESS_EQUAL from_rank)
            set(ok TRUE)
        endif()
    endif()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()

# Does the header `included` (relative to SOURCE_DIR) of a folder below `from` include
# nothing but the standard library? A pure layer may use such a header (plain helpers
# over standard types, as platform/utf8.h). Sets ok to TRUE or FALSE.
function(standard_only_header_below from included out)
    set(ok FALSE)
    if(included MATCHES "^([^/]+)/.*\\.h$" AND EXISTS "${SOURCE_DIR}/${included}")
        list(FIND LAYERS "${from}" from_rank)
        list(FIND LAYERS "${CMAKE_MATCH_1}" to_rank)
        if(to_rank GREATER_EQUAL 0 AND to_rank LESS from_rank)
            set(ok TRUE)
            file(STRINGS "${SOURCE_DIR}/${included}" header_lines REGEX "^[ \t]*#[ \t]*include")
            foreach(header_line IN LISTS header_lines)
                if(NOT header_line MATCHES "^[ \t]*#[ \t]*include[ \t]*<[^>/.]+>")
                    set(ok FALSE)
                endif()
            endforeach()
        endif()
    endif()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(violations 0)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
    if(NOT source MATCHES "^([^/]+)/")
        continue()  # files directly in src/ (main.cpp) include anything
    endif()
    set(folder "${CMAKE_MATCH_1}")
    set(shown "src/${source}")
    file(RELATIVE_PATH shown "${ROOT_DIR}" "${SOURCE_DIR}/${source}")
    if("${shown} -> *" IN_LIST allowed_entries)
        list(APPEND used_entries "${shown} -> *")
        continue()
    endif()
    if(NOT folder IN_LIST LAYERS AND NOT folder IN_LIST SIDE_LAYERS)
        message("${shown}:1: folder '${folder}' is not in the layer order (${LAYER_TEXT}, or frontend)")
        math(EXPR violations "${violations} + 1")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(folder IN_LIST PURE_LAYERS AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
            set(included "${CMAKE_MATCH_1}")
            if(included MATCHES "[/.]")
                message("${shown}:${number}: '${folder}' includes <${included}>, which is not the standard library")
                math(EXPR violations "${violations} + 1")
            endif()
            continue()
        endif()
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        if(NOT included MATCHES "^([^/]+)/")
            continue()  # a file beside this one: same folder
        endif()
        set(included_folder "${CMAKE_MATCH_1}")
        if(source MATCHES "^match/core/")
            if(NOT included_folder STREQUAL "rules" AND NOT included MATCHES "^match/core/" AND
               NOT included IN_LIST MATCH_CORE_MAY_INCLUDE)
                message("${shown}:${number}: the match core includes \"${included}\", but it may include only rules, match/core, ${MATCH_CORE_TEXT}")
                math(EXPR violations "${violations} + 1")
            endif()
            continue()
        endif()
        may_include("${folder}" "${included_folder}" ok)
        if(NOT ok AND folder IN_LIST PURE_LAYERS)
            standard_only_header_below("${folder}" "${included}" ok)
        endif()
        set(engine_in_match FALSE)
        if(ok AND folder STREQUAL "match" AND NOT included_folder IN_LIST MATCH_MAY_INCLUDE_FOLDERS AND
           NOT included IN_LIST MATCH_MAY_INCLUDE)
            set(ok FALSE)
            set(engine_in_match TRUE)
        endif()
        if(ok)
            continue()
        endif()
        set(entry "${shown} -> ${included}")
        if(entry IN_LIST allowed_entries)
            list(APPEND used_entries "${entry}")
            continue()
        endif()
        if(engine_in_match)
            message("${shown}:${number}: the match includes \"${included}\" of the engine or the services, but it may include only rules, profile, match, ${MATCH_TEXT}")
        elseif(folder IN_LIST SIDE_LAYERS OR folder IN_LIST PURE_LAYERS)
            list(JOIN ${folder}_MAY_INCLUDE ", " may_text)
            message("${shown}:${number}: '${folder}' includes \"${included}\", but it may include only ${may_text}")
        else()
            message("${shown}:${number}: '${folder}' includes \"${included}\", which is not its own or a lower layer")
        endif()
        math(EXPR violations "${violations} + 1")
    endforeach()
endforeach()

foreach(entry IN LISTS allowed_entries)
    if(NOT entry IN_LIST used_entries)
        message("check-layers: allow-list entry no longer needed, remove it: ${entry}")
    endif()
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "check-layers: ${violations} include(s) against the layer order ${LAYER_TEXT} (rules: itself, the standard library and lower headers of the standard library alone; frontend: platform and itself)")
endif()
list(LENGTH used_entries tolerated)
message("check-layers: includes follow the layer order (${tolerated} allow-listed)")
