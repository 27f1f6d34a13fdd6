# Warnings for our own targets: -Wall -Wextra clean.
function(corvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()
