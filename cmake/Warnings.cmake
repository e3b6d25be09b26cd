# Warnings for every target of ours; errors as well where NALVIK_WERROR is on (CI).
function(nalvik_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(NALVIK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
