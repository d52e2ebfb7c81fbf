#pragma once

#include <PlatformOs/Export.h>

#include <string>

namespace PlatformOs {

// The file name a Windows program name stands for here: "X.exe" (any case of the extension)
// becomes "X"; any other name stays as it is. Any thread.
PLATFORMOS_API std::string programFileName(const std::string& windowsName);

// The full path of a program shipped beside this one: folder + "/" + programFileName(name).
// Companion programs are always started by such a path, never through the working folder or
// the search path. Empty when the folder is empty or the name is not a plain file name.
PLATFORMOS_API std::string companionProgram(const std::string& folder, const std::string& windowsName);

} // namespace PlatformOs
