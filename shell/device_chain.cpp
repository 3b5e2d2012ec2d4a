// The device-open and re-read chains (device_chain.h).
#include "shell/device_chain.h"

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/main_logic.h"
#include "shell/shell_state.h"

namespace {
// The token keeps the generation in the bits above the card index; 24 bits
// of generation are plenty to tell a stale step from the running one and
// keep the token within 32 bits.
const uint32_t GENERATION_MASK = 0xFFFFFF;

// The inverse of chain_token: 0x503 gives generation 5 here and card 3 in token_card.
uint32_t token_generation(uintptr_t token) { return (uint32_t)(token >> 8) & GENERATION_MASK; }
int token_card(uintptr_t token) { return (int)(token & 0xFF); }

ChainPost post(int message, uintptr_t step, uintptr_t token) { return ChainPost{message, step, token}; }
ChainPost nothing() { return ChainPost{CHAIN_POST_NONE, 0, 0}; }

// All steps of a chain use one message, which lets chain_step reject a step that belongs to the
// other kind.
int chain_message(int kind) { return kind == CHAIN_OPEN ? MSG_OPEN_DEVICE : MSG_REREAD_MAP; }

// Null when there is no box or no model, so callers test the result before using an operation.
const DeviceOps *ops_of(const Box *box) { return box && box->model ? box->model->ops : nullptr; }


// Raises the generation as well as going idle, so steps still queued stay stale even after another
// chain starts.
void finish(DeviceChain *chain, const ChainWorld *world)
{
    chain->kind = CHAIN_NONE;
    chain->generation = (chain->generation + 1) & GENERATION_MASK;
    world->chain_running(world->context, 0);
}

// Slot 1, keeping the map the user chose to display: the controllers'
// answer names the active map, which would otherwise replace it.
void reread_controllers(Box *box)
{
    const DeviceOps *ops = ops_of(box);
    if (!ops || !ops->get_controllers)
        return;
    int32_t displayed = box->displayed_map;
    ops->get_controllers(box);
    uint32_t maps = box->model ? box->model->map_count : 0;
    // Restored only if the model has such a map: a displayed map 2 is kept with four maps, but
    // with one map the controllers' answer stands.
    if (displayed >= 1 && (uint32_t)displayed <= maps)
        box->displayed_map = displayed;
}
}

// Generation 0x12 and card 3 give 0x1203. Masking the card to 8 bits keeps it from spilling into
// the generation.
uintptr_t chain_token(uint32_t generation, int card_index)
{
    return ((uintptr_t)(generation & GENERATION_MASK) << 8) | (uintptr_t)(card_index & 0xFF);
}

ChainPost chain_start(DeviceChain *chain, const ChainWorld *world, int kind)
{
    chain->generation = (chain->generation + 1) & GENERATION_MASK;
    chain->kind = kind;
    world->chain_running(world->context, 1);
    return post(chain_message(kind), 0, chain_token(chain->generation, 0));
}

// Does nothing when idle, so chain_running is not told of an end without a start.
void chain_cancel(DeviceChain *chain, const ChainWorld *world)
{
    if (chain->kind == CHAIN_NONE)
        return;
    finish(chain, world);
}

// The open chain runs steps 0, 1, 2 and 3; a re-read goes from 0 straight to 2. Step 2 repeats
// once for each card.
ChainPost chain_step(DeviceChain *chain, const ChainWorld *world, Box **current, int message, uintptr_t step,
                     uintptr_t token)
{
    if (chain->kind == CHAIN_NONE || message != chain_message(chain->kind) ||
        token_generation(token) != chain->generation)
        return nothing();
    const int kind = chain->kind;
    const uintptr_t next_token = chain_token(chain->generation, 0);

    if (kind == CHAIN_OPEN && step == 0) {
        begin_wait_cursor();
        *current = world->open_box(world->context);
        end_wait_cursor();
        // The commands are enabled again before the device selection is posted.
        if (!*current) {
            finish(chain, world);
            return post(CHAIN_POST_SELECT_DEVICE, 0, 0);
        }
        const DeviceOps *ops = ops_of(*current);
        if (ops && ops->get_controllers) {
            begin_wait_cursor();
            ops->get_controllers(*current);  // a failure was reported; the chain goes on
            end_wait_cursor();
        }
        world->select_displayed_map(world->context, *current);
        return post(MSG_OPEN_DEVICE, 1, next_token);
    }

    Box *box = *current;
    if (!box) {
        finish(chain, world);
        return nothing();
    }
    const DeviceOps *ops = ops_of(box);

    if ((kind == CHAIN_OPEN && step == 1) || (kind == CHAIN_REREAD && step <= 1)) {
        if (kind == CHAIN_REREAD) {
            // Comments are saved and the views closed while the cards still exist; free_cards
            // comes after both.
            world->save_comments(world->context, box);
            begin_wait_cursor();
            world->close_views(world->context);
            free_cards(box);
            reread_controllers(box);
        } else {
            begin_wait_cursor();
        }
        box_chain_reads_begin(box);
        if (ops && ops->rescan_cards)
            ops->rescan_cards(box);  // a failure was reported; go on with what was read
        end_wait_cursor();
        world->set_title(world->context, box);
        if (kind == CHAIN_OPEN)
            world->set_activate_item(world->context, box);
        world->create_chassis(world->context, box);
        return post(chain_message(kind), 2, next_token);
    }

    if (step == 2) {
        int index = token_card(token);
        // The first index without a card ends the step. The limit also matters for the token:
        // index 254 posts 255, which still fits in 8 bits, while 256 would wrap to card 0 and
        // repeat the scan.
        Card *card = index < CHAIN_MAX_CARDS ? card_by_index(box, index) : nullptr;
        if (!card)
            return post(chain_message(kind), 3, next_token);
        const CardType *type = card->card_type;
        int failed = 0;
        // A card whose type is unknown or has no builder is passed over without counting as a
        // failure.
        if (type && type->builder) {
            begin_wait_cursor();
            failed = type->builder(box, card);
            end_wait_cursor();
        }
        // A failed builder skips the remaining cards. A re-read ends here, while an open goes on
        // to step 3 with the cards built so far.
        if (failed) {
            box_chain_reads_end(box);
            if (kind == CHAIN_REREAD) {
                finish(chain, world);
                return nothing();
            }
            return post(MSG_OPEN_DEVICE, 3, next_token);
        }
        return post(chain_message(kind), 2, chain_token(chain->generation, index + 1));
    }

    if (step == 3) {
        box_chain_reads_end(box);
        // Loaded before the map view is created, so the comments are in place when it is built.
        world->load_comments(world->context, box);
        world->create_map_view(world->context, box);
        if (kind == CHAIN_OPEN)
            world->update_transfer_menu(world->context, box);
        finish(chain, world);
        return nothing();
    }

    // An unknown step ends the chain, so the device commands do not stay greyed.
    finish(chain, world);
    return nothing();
}
