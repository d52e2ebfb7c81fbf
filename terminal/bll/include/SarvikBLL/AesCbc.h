#pragma once

// AES-128 in CBC mode with PKCS#7 padding, for the password fields of the account API.
// Reentrant: any thread; key and initialisation vector belong to the call, nothing persists.

#include <SarvikBLL/Export.h>

#include <vector>

// Encrypts `plain`, one length byte followed by that many bytes, with the 16-byte `key` and the
// 16-byte `iv`. Returns one length byte (the padded length) followed by the cipher text: 16 bytes
// for 0..15 plain bytes, 32 for 16..31, and so on (a whole block of padding when the length is a
// multiple of 16). The length travels in one byte, so a plain text of 240 bytes or more yields
// the single byte 0 and no cipher text. An empty result means the cipher failed; it must not be
// sent as a password.
SARVIKBLL_API std::vector<unsigned char> aesCbcEncrypt(const unsigned char* key, const unsigned char* iv,
                                                       const unsigned char* plain);
