// Binding of the model table to the families' descriptions.
#include "backends/families.h"

#include "core/models.h"

static const FamilyDesc *const descriptions[] = {
    &am3440_description, &o9400_description, &o9400x_description,
    &o9500_description, &o9505_description, &o9550_description,
};

void bind_device_families()
{
    for (const FamilyDesc *d : descriptions)
        bind_family(d->code, d);
}
