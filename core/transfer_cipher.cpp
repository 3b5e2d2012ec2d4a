// The SFTP password cipher hook (core/transfer_cipher.h).
#include "core/transfer_cipher.h"

TransferPasswordCipher transfer_password_cipher = nullptr;
