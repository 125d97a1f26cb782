# Writes OUTPUT, a C++ source that holds the bytes of INPUT as the std::string_view NAME in
# namespace NAMESPACE. Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -DNAMESPACE=... -P
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
file(WRITE "${OUTPUT}"
     "// Made from ${INPUT} by cmake/embed_file.cmake; not to be edited.\n"
     "#include <string_view>\n\nnamespace ${NAMESPACE} {\nnamespace {\n"
     "constexpr unsigned char kBytes[] = {\n    ${bytes}};\n}  // namespace\n\n"
     "extern const std::string_view ${NAME};\n"
     "const std::string_view ${NAME}(reinterpret_cast<const char*>(kBytes), sizeof kBytes);\n\n"
     "}  // namespace ${NAMESPACE}\n")
