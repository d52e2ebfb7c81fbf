#pragma once

#include <SarvikCore/Export.h>

#include <string>

// DES-structured block cipher with zero-padded keys and texts. Bits are kept one per char,
// least significant bit of each byte first. Any thread (no state).
class SARVIKCORE_API DESHelper {
public:
    DESHelper();
    ~DESHelper();
    DESHelper& operator=(const DESHelper&);

    // 8 * ceil(n / 8) cipher bytes, or empty for an empty text or key.
    std::string Encrypt(const std::string& plain, const std::string& key);
    // Plain bytes with Encrypt's zero padding kept, or empty for an empty text or key or a
    // length that is not a multiple of 8.
    std::string Decrypt(const std::string& cipher, const std::string& key);

    static const char IP_Table[64];
    static const char IP_1_Table[64];
    static const char Expand_Table[48];
    static const char Permute_Table[32];
    static const char PC1_Table[56];
    static const char SBox_Table[8][4][16];
    static const char PC2_Table[48];
    static const char Move_Table[16];

private:
    typedef char SubKeys[16][48];

    bool EncryptBlock(std::string& block, const SubKeys& subKeys);
    bool DecryptBlock(std::string& block, const SubKeys& subKeys);
    bool CreateSubKey(const std::string& key, SubKeys& subKeys);
    bool Char8ToBit64(const std::string& bytes, std::string& bits);
    bool Bit64ToChar8(const std::string& bits, std::string& bytes);
    bool IP_Transform(std::string& bits);
    bool IP_1_Transform(std::string& bits);
    bool Permute_Transform(std::string& bits);
    bool Expand_Transform(const std::string& in, std::string& out);
    bool SBox_Transform(const std::string& in, std::string& out);
    bool PC1_Transform(const std::string& in, std::string& out);
    bool PC2_Transform(const std::string& in, char out[48]);
    bool LeftCycle(std::string& bits, std::size_t first, std::size_t end, int amount);
    bool XOR(std::string& a, const std::string& b, std::size_t count);
    bool Rounds(std::string& block, const SubKeys& subKeys, bool decrypt);
};
