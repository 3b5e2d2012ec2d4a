// Resource identifiers of the ring tool, alarm summary, printing, comments and CSV.
#pragma once
