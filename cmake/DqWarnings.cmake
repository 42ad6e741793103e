# Warnings for the project's own code (Qt's headers come in as system headers
# and stay quiet). The tree builds clean with gcc and clang.
#
#   -DDQ_WERROR=ON   every warning fails the build. The sanitizer build (the
#                    one CI builds) turns it on, so a new warning fails CI.

option(DQ_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra)
if(DQ_WERROR)
  add_compile_options(-Werror)
endif()
