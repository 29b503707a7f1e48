// The payload store: the files the setup carries inside its own image,
// looked up by exact name and returned whole.
#pragma once
#include <stddef.h>

#include "error.h"
#include "str.h"

struct Embedded {
    Sv name;
    const unsigned char* data = nullptr;  // null for a folder entry
    const size_t* size = nullptr;         // where the build recorded the file's length
};

struct Bytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The whole file `name` of the table. Fails with "open" and the name when
// there is no such file (folder entries are not files).
Error readEmbedded(const Embedded* table, size_t count, const Sv& name, Bytes* out);
