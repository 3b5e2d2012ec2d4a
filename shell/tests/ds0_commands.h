// The DS0 command groups in the simulator's request log (the AM3440's at
// .1.8.4, the O9500R's at .1.102.13), for the tests that check what map
// editing and the CSV import sent.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The DS0 command groups of the SETs, one "c=value" list per command
// (column 1, the map number, left out).
inline std::vector<std::string> ds0_commands(const std::vector<std::string> &sets, const std::string &group = ".1.8.4.")
{
    std::vector<std::string> commands;
    std::string current;
    for (const std::string &line : sets) {
        size_t at = line.find(group);
        if (at == std::string::npos)
            continue;
        int column = 0;
        long value = 0;
        if (sscanf(line.c_str() + at + group.size(), "%d.0 INTEGER %ld", &column, &value) != 2 || column == 1)
            continue;
        current += (current.empty() ? "" : " ") + std::to_string(column) + "=" + std::to_string(value);
        if (column == 10) {
            commands.push_back(current);
            current.clear();
        }
    }
    return commands;
}
