# Turns a profile file into a C source holding its bytes, so the built-in
# default machine is the shipped file itself.
# Usage: cmake -DINPUT=file.profile -DOUTPUT=file.c -P embed_profile.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${bytes}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" body "${body}")
file(WRITE "${OUTPUT}.tmp"
  "/* Generated from ${INPUT}; do not edit. */\n"
  "#include <stddef.h>\n"
  "extern \"C\" const char sim_default_profile_bytes[];\n"
  "extern \"C\" const size_t sim_default_profile_size;\n"
  "const char sim_default_profile_bytes[] = {\n${body}0};\n"
  "const size_t sim_default_profile_size = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
