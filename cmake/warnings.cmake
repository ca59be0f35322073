# nurvela_warnings(<target>...): the project's warning level, spelled for the
# compiler that builds it (GCC, Clang and MinGW: -Wall -Wextra; MSVC: /W4).
function(nurvela_warnings)
  foreach(target IN LISTS ARGN)
    if(MSVC)
      target_compile_options(${target} PRIVATE /W4)
    else()
      target_compile_options(${target} PRIVATE -Wall -Wextra)
    endif()
  endforeach()
endfunction()

# MSVC reads sources in the ANSI code page unless told: our sources and their
# string literals (French texts, non-ASCII test paths) are UTF-8.
if(MSVC)
  add_compile_options(/utf-8 /permissive- /Zc:__cplusplus)
endif()
