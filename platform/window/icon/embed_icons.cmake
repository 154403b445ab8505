# Run with cmake -P: writes OUTPUT, a C++ file holding the bytes of
# ICON_DIR/icon-<size>.png for every size in SIZES (a ;-list); icon.cmake has
# already made sure that each of them exists.
set(body "")
set(table "")
set(count 0)
foreach(size IN LISTS SIZES)
    set(file "${ICON_DIR}/icon-${size}.png")
    if(NOT EXISTS "${file}")
        continue()
    endif()
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR length "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
    string(APPEND body "const unsigned char icon${size}[] = {\n${bytes}\n};\n")
    string(APPEND table "    {${size}, icon${size}, ${length}},\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    set(table "    {0, nullptr, 0},\n")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the icon pictures at build time; do not edit.
#include \"platform/window/icon/window_icon.h\"

namespace {
${body}} // namespace

const EmbeddedFile embeddedIconFiles[] = {
${table}};
const int embeddedIconFileCount = ${count};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
