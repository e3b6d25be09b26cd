# nalvik_make_change_log(SYSTEM FORMAT OUTPUT)
# Makes the change log of SYSTEM (linux, windows) in FORMAT (markdown, rtf) from its one source,
# ui/resources/changes.md, into OUTPUT; a source that the script refuses stops the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(nalvik_make_change_log system format output)
    set(script ${PROJECT_SOURCE_DIR}/ui/resources/make-change-log)
    set(source ${PROJECT_SOURCE_DIR}/ui/resources/changes.md)
    add_custom_command(
        OUTPUT ${output}
        COMMAND Python3::Interpreter ${script} ${system} ${format} ${source} ${output}
        DEPENDS ${script} ${source}
        COMMENT "Making the change log for ${system}"
        VERBATIM)
endfunction()
