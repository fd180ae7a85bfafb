# Settings for each of our own targets; nothing but the language standard is
# set globally.
option(TARNEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TARNEX_FUZZ "Instrument for libFuzzer (clang only)" OFF)

function(tarnex_settings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
  if(TARNEX_SANITIZE)
    # Halt on the first report, whatever its kind.
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
    target_compile_definitions(${target} PRIVATE TARNEX_SANITIZED=1)
  endif()
  if(TARNEX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link
      -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../fuzz/coverage-ignore.txt)
  endif()
endfunction()
