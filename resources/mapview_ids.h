// Resource identifiers of the tree lists, map views and map editing.
#pragma once
