# The project's warning level, spelled for the compiler that builds it (GCC,
# Clang and MinGW: -Wall -Wextra and a few more; MSVC: /W4), on every target
# we define: nurvela_warnings_everywhere() walks them once all are defined, so
# a new target cannot be left out. NURVELA_WERROR turns warnings into errors
# (scripts/test.sh and CI set it; off for anyone building the program).
option(NURVELA_WERROR "Treat compiler warnings as errors" OFF)

# Sanitized builds of the host (a separate build folder each; scripts/sanitize.sh):
# "address" (AddressSanitizer with UndefinedBehaviorSanitizer) or "thread".
set(NURVELA_SANITIZE "" CACHE STRING "Build with sanitizers: address (ASan+UBSan) or thread (TSan)")
set_property(CACHE NURVELA_SANITIZE PROPERTY STRINGS "" address thread)
if(NURVELA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(NURVELA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT NURVELA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "NURVELA_SANITIZE is address, thread or empty, not '${NURVELA_SANITIZE}'")
endif()

function(nurvela_warnings)
  foreach(target IN LISTS ARGN)
    if(MSVC)
      target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${NURVELA_WERROR}>:/WX>)
    else()
      # Not -Wmissing-field-initializers: designated initializers leave
      # members to their defaults on purpose (GCC 12 still warns there).
      target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers -Wnon-virtual-dtor
                                               $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                               $<$<BOOL:${NURVELA_WERROR}>:-Werror>)
    endif()
  endforeach()
endfunction()

# Every compiled target below `dir` (the top folder when called from there).
function(nurvela_warnings_everywhere)
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(imported ${target} IMPORTED)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" AND NOT imported)
        nurvela_warnings(${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()

# MSVC reads sources in the ANSI code page unless told: our sources and their
# string literals (French texts, non-ASCII test paths) are UTF-8.
if(MSVC)
  add_compile_options(/utf-8 /permissive- /Zc:__cplusplus)
endif()
