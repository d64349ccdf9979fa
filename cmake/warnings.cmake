# Warning flags shared by every target of the project, kept PRIVATE.
function(coach_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wformat -Wformat-security -Wno-format-truncation)
  if(COACH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
