// Binding of the model table to the families' operations.
#include "backends/families.h"

#include "core/models.h"

void bind_device_families()
{
    bind_family_ops(FAMILY_AM3440, &am3440_ops);
    bind_family_ops(FAMILY_O9400, &o9400_ops);
    bind_family_ops(FAMILY_O9400X, &o9400x_ops);
    bind_family_ops(FAMILY_O9500, &o9500_ops);
    bind_family_ops(FAMILY_O9505, &o9505_ops);
    bind_family_ops(FAMILY_O9550, &o9550_ops);
}
