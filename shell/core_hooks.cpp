// The one installer of core's hooks (core_hooks.h). Set here by an explicit
// call, never by an initialiser in the modules that implement them, so a
// hook does not depend on whether the linker kept that module.
#include "shell/core_hooks.h"

#include "core/box.h"
#include "core/transfer_cipher.h"
#include "shell/comments.h"
#include "transfer/transfer_logic.h"

void install_core_hooks()
{
    box_comment_store_free = free_box_comments;
    transfer_password_cipher = encrypt_transfer_password;
}
