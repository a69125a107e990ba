# Turns the assembled code area into C++ array initializer lines, and fails when the program
# does not fill the code area exactly (nasm pads it to 1,911 bytes and refuses to assemble one
# that is larger). Run as: cmake -DINPUT=bin -DOUTPUT=inc -DSIZE=1911 -P embed_code_area.cmake
file(SIZE "${INPUT}" size)
if(NOT size EQUAL SIZE)
  message(FATAL_ERROR "${INPUT} is ${size} bytes; the code area holds exactly ${SIZE}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n${bytes}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
