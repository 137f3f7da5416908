# The warnings and Qt strictness of every target we build, shared by the whole tree's
# zn4_options and the standalone fuzz build's own.
#   -Wold-style-cast: a C cast hides which conversion it makes (static, const or reinterpret).
#   QT_NO_CONTEXTLESS_CONNECT: every connection names a context object, so a late signal never
#     reaches a closed window (enforced from Qt 6.7 on; on 6.4 it states the rule).
#   QT_DISABLE_DEPRECATED_UP_TO: none of the API that Qt 6.4, the version we build on, marks
#     deprecated; Qt 6.4 itself reads the same limit from QT_DISABLE_DEPRECATED_BEFORE.
function(zn4_strict_options target)
  target_compile_options(${target} INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast)
  target_compile_definitions(${target} INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_CONTEXTLESS_CONNECT QT_DISABLE_DEPRECATED_UP_TO=0x060400 QT_DISABLE_DEPRECATED_BEFORE=0x060400)
endfunction()
