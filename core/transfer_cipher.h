// The SFTP password cipher of the R9500I-VOD family (firmware 2.8.1 on):
// the device expects the password as AES-128-CFB128 cipher bytes under a key
// and IV tail it holds itself. This is an obfuscation the device protocol
// requires, NOT protection: anyone with this program has the key, and below
// firmware 2.8.1 the device takes the password in clear text. The values
// are one definition shared by the program (as the defaults of its
// settings) and the simulator.
#pragma once

#include <cstdint>

struct Box;

// The firmware's values are not known here: the defaults are placeholders
// ("Tarvo-SFTP-Key01", "Tarvo-IV-001"), which a device will not decipher. A
// build for real devices passes the real ones (cmake
// -DTARVO_TRANSFER_CIPHER_KEY=<32 hex digits>
// -DTARVO_TRANSFER_CIPHER_IV_TAIL=<24 hex digits>), which arrive here as
// the byte lists below.
#ifndef TARVO_TRANSFER_CIPHER_KEY_BYTES
#define TARVO_TRANSFER_CIPHER_KEY_BYTES \
    0x54, 0x61, 0x72, 0x76, 0x6f, 0x2d, 0x53, 0x46, 0x54, 0x50, 0x2d, 0x4b, 0x65, 0x79, 0x30, 0x31
#endif
#ifndef TARVO_TRANSFER_CIPHER_IV_TAIL_BYTES
#define TARVO_TRANSFER_CIPHER_IV_TAIL_BYTES 0x54, 0x61, 0x72, 0x76, 0x6f, 0x2d, 0x49, 0x56, 0x2d, 0x30, 0x30, 0x31
#endif

constexpr uint8_t TRANSFER_CIPHER_DEFAULT_KEY[16] = {TARVO_TRANSFER_CIPHER_KEY_BYTES};
constexpr uint8_t TRANSFER_CIPHER_DEFAULT_IV_TAIL[12] = {TARVO_TRANSFER_CIPHER_IV_TAIL_BYTES};

// The cipher as the transfer layer implements it (encrypt_transfer_password):
// the number of characters of hexadecimal text written to out, 0 after a
// reported failure. Installed by the shell's install_core_hooks (the
// backends do not stand on the transfer layer); null: no cipher, and a
// write that needs one is refused.
typedef int (*TransferPasswordCipher)(Box *box, const char *password, char *out);
extern TransferPasswordCipher transfer_password_cipher;
