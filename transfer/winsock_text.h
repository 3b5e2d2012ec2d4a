// The descriptions show_winsock_error gives to Windows Sockets error codes.
#pragma once

#include <cstddef>

// The description of code ("winsock error code %d" for codes not listed).
const char *winsock_error_description(int code, char *buffer, size_t capacity);
