# Warning flags shared by every target of the project, kept PRIVATE.
function(coach_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wformat -Wformat-security)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Texts are cut to their buffers on purpose; where a cut matters the code checks it.
    target_compile_options(${target} PRIVATE -Wno-format-truncation)
  endif()
  if(COACH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
