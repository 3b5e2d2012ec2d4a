// A text written to a real file and read back the way Import Map reads it,
// for the CSV tests that must see what the file layer makes of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shell/comments.h"

inline std::string through_a_file(const std::string &text)
{
    char path[] = "/tmp/tarvo_csv_import_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
    close(fd);
    std::string read;
    char error_text[256];
    EXPECT_EQ(0, comment_file_ops.read_file(path, &read, error_text, sizeof error_text)) << error_text;
    unlink(path);
    return read;
}
