#pragma once

#include <PlatformOs/Export.h>

#include <string>

namespace PlatformOs {

// Saved secrets (remembered passwords) protected for the current user: AES-256-GCM under a
// random key kept in "<configHome>/RWHF/protect.key" (mode 0600, made on first use). The
// protected form is text ("v1:" and Base64 of nonce, cipher text and tag), so it can be
// stored in a text column. An empty secret is stored and read back as an empty text.
//
// unprotect is false, with an empty result, for a value protected under another key (another
// user or machine), a damaged or foreign value, or a key file that is missing, not the user's
// own or readable by others, or a key folder that is a symbolic link, not the user's own or
// writable by group or others: the stored bytes are never handed back as the secret.
// Any thread.
PLATFORMOS_API bool protect(const std::string& secret, std::string& protectedText);
PLATFORMOS_API bool unprotect(const std::string& protectedText, std::string& secret);

// The key file's path for the current environment.
PLATFORMOS_API std::string protectKeyPath();

} // namespace PlatformOs
