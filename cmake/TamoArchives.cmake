# tamo_pack_archive(NAME <target> OUTPUT <archive path> ROOT <folder> FILES <file>...
#                   [FOLDERS <folder>...] [DEPENDS <file>...] [TIME <FILETIME>])
#
# Packs FILES and every file beneath FOLDERS (paths relative to ROOT, or absolute paths
# inside it) into OUTPUT with
# tools/wadpack at build time; the target NAME builds it. OUTPUT normally lies in
# ${TAMO_GAME_DIR} and must end in lower-case "wad". The entry times are fixed (TIME,
# else 2000-01-01) so that a rebuild gives the same bytes.
function(tamo_pack_archive)
    cmake_parse_arguments(A "" "NAME;OUTPUT;ROOT;TIME" "FILES;FOLDERS;DEPENDS" ${ARGN})
    if(NOT A_NAME OR NOT A_OUTPUT OR NOT A_ROOT)
        message(FATAL_ERROR "tamo_pack_archive needs NAME, OUTPUT and ROOT")
    endif()
    if(NOT A_OUTPUT MATCHES "wad$")
        message(FATAL_ERROR "tamo_pack_archive: ${A_OUTPUT} must end in \"wad\"")
    endif()
    if(NOT DEFINED A_TIME)
        # 2000-01-01 00:00:00 UTC as a FILETIME.
        set(A_TIME 125911584000000000)
    endif()
    set(inputs)
    foreach(file IN LISTS A_FILES)
        if(IS_ABSOLUTE "${file}")
            list(APPEND inputs "${file}")
        else()
            list(APPEND inputs "${A_ROOT}/${file}")
        endif()
    endforeach()
    # A folder is filled by a generator step: the archive depends on that step's
    # output (DEPENDS), not on the folder itself.
    set(folders)
    foreach(folder IN LISTS A_FOLDERS)
        list(APPEND folders "${A_ROOT}/${folder}")
    endforeach()
    get_filename_component(folder "${A_OUTPUT}" DIRECTORY)
    add_custom_command(
        OUTPUT "${A_OUTPUT}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND wadpack pack "${A_OUTPUT}" --root "${A_ROOT}" --time ${A_TIME} ${inputs} ${folders}
        DEPENDS wadpack ${inputs} ${A_DEPENDS}
        COMMENT "Packing ${A_OUTPUT}"
        VERBATIM)
    add_custom_target(${A_NAME} ALL DEPENDS "${A_OUTPUT}")
endfunction()
