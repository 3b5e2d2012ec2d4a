// Shared by the SDH family tests against scripted answers: a request's
// varbinds as P-relative text, cards and path entries made by hand, and a
// card's tree as indented text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "backends/tests/am3440_test_support.h"
#include "core/box.h"
#include "core/card.h"

// "name=value" per varbind (the value for integers only), the names below
// the family's 8-number enterprise OID so that one text serves every model.
inline std::string seen_text(const SeenRequest &r)
{
    std::string out;
    for (const SeenVar &v : r.vars) {
        std::string name = oid_text(std::vector<oid>(v.name.begin() + 8, v.name.end()));
        out += name + (v.type == ASN_INTEGER ? "=" + std::to_string(v.integer) : "") + " ";
    }
    return out;
}

// A card of the given type at slot and unit (its position), with ports.
inline Card *add_test_card(Box *box, uint8_t slot, uint8_t unit, const CardType *type, int ports = 0)
{
    Card *c = new_card(box);
    c->slot = slot;
    c->unit = c->position = unit;
    c->type = (uint8_t)type->code;
    c->card_type = type;
    c->name = type->name;
    c->port_count = ports;
    return c;
}

// A path entry of the card at the address bytes given.
inline HsEntry *path(Card *card, uint8_t type, uint8_t port, uint8_t sub, uint8_t aug, uint8_t au, uint8_t ch)
{
    HsEntry *e = NewHsEntry(card, nullptr);
    e->is_path = 1;
    e->slot = card->unit;
    e->type = type;
    e->port = port, e->sub = sub, e->aug = aug, e->au = au, e->channel = ch;
    return e;
}

// "label type port.sub.aug.au.ch" per node, indented by depth.
inline void dump(const HsEntry *e, int depth, std::vector<std::string> *out)
{
    for (; e; e = e->next) {
        char line[96];
        snprintf(line, sizeof line, "%*s%s %d %d.%d.%d.%d.%d", depth * 2, "", e->label, e->type, e->port, e->sub, e->aug,
                 e->au, e->channel);
        out->push_back(line);
        dump(e->child, depth + 1, out);
    }
}
inline std::vector<std::string> tree(const Card *c)
{
    std::vector<std::string> out;
    dump(c->entries, 0, &out);
    return out;
}
