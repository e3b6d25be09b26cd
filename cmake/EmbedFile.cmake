# Writes the bytes of INPUT into OUTPUT as a C++ array named NAME, with NAME##Size its length.
# Usage: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedFile.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
     "// Made by the build from ${INPUT}.\n"
     "extern const unsigned char ${NAME}[] = {${bytes}};\n"
     "extern const unsigned long ${NAME}Size = ${size};\n")
