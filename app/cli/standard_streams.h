#pragma once

#include <string>
#include <vector>

namespace zentavir {

/// The program's arguments after its name, as UTF-8. On POSIX the bytes of argv. On Windows
/// read from the wide command line, so that every character typed reaches the program whatever
/// the system's code page; a surrogate without its pair is written in UTF-8's way, which the
/// reader refuses as not UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Makes the standard streams carry UTF-8 with "\n" line ends. Nothing to do on POSIX. On
/// Windows: bytes as they are on a pipe or a file (binary mode: no "\r" added), and wide text to
/// and from a console window, which so shows and reads Cyrillic right whatever its code page.
void PrepareStandardStreams();

}  // namespace zentavir
