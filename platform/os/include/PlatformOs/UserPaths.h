#pragma once

#include <PlatformOs/Export.h>

#include <string>

namespace PlatformOs {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (the password database's home when HOME is unset). No trailing slash.
// Any thread (reads the environment).
PLATFORMOS_API std::string configHome();

// A text safe to use as one folder or file name: every byte outside [A-Za-z0-9._@+-] and
// every byte of a name that is "", "." or ".." is written as "%XX"; "%" itself becomes
// "%25". Different inputs give different names, and a name never holds "/" or a control byte.
PLATFORMOS_API std::string safePathComponent(const std::string& name);

} // namespace PlatformOs
