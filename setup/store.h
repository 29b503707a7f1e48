// The payload store: the files the setup carries inside its own image,
// looked up by exact name and returned whole.
#pragma once
#include <stddef.h>

#include "error.h"
#include "str.h"

struct Embedded {
    Sv name;
    const unsigned char* data = nullptr;
    const unsigned char* end = nullptr;  // just past the file's last byte
};

struct Bytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The whole file `name` of the table. Fails with "open", the name and
// errorFileNotFound when there is no such file.
Error readEmbedded(const Embedded* table, size_t count, const Sv& name, Bytes* out);
