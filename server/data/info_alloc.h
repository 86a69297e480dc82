// Allocation of one data file's zeroed record array with its bookkeeping
// header and blocks, as the loader does before each parse.
#pragma once

#include "core/memory.h"
#include "data/parse.h"

#include <cstring>

// Releases the array and blocks of an earlier alloc_info_arrays with the same
// sizes; the pointers are null afterwards (a test that must find no table
// loaded).
template <class T>
void release_info_arrays(T *&array, info_header_type *&head, char *&name, char **text, int max,
                         uint32_t text_size)
{
    if (array)
        mem_release(array, (int32_t)(sizeof(T) * (size_t)max));
    if (head)
        mem_release(head, (int32_t)sizeof *head);
    if (name)
        mem_release(name, (int32_t)INFO_NAME_BLOCK_SIZE);
    if (text && *text)
        mem_release(*text, (int32_t)text_size);
    array = nullptr;
    head = nullptr;
    name = nullptr;
    if (text)
        *text = nullptr;
}

// Empties the array and blocks of an earlier call (a reload in a test or a
// fuzz run), or allocates them zeroed, and sets the block sizes of the coming
// parse. A caller passes the same sizes at every call, as the release of the
// old blocks relies on. Files without texts pass no text block.
template <class T>
void alloc_info_arrays(T *&array, info_header_type *&head, char *&name, char **text, int max,
                       uint32_t text_size)
{
    // Blocks of an earlier call are kept: freeing and mapping them afresh
    // cost a fuzz run most of its time.
    const bool reuse = array && head && name && head->max_records == (uint32_t)max &&
                       head->record_size == (uint32_t)sizeof(T) &&
                       (!text || *text);
    if (!reuse) {
        release_info_arrays(array, head, name, text, max, text_size);
        head = (info_header_type *)mem_allocate((int32_t)sizeof *head);
        array = (T *)mem_allocate((int32_t)(sizeof(T) * (size_t)max));
        name = (char *)mem_allocate((int32_t)INFO_NAME_BLOCK_SIZE);
        if (text)
            *text = (char *)mem_allocate((int32_t)text_size);
    }
    init_info_header(head, (uint32_t)max, (uint32_t)sizeof(T));
    std::memset((void *)array, 0, sizeof(T) * (size_t)max);
    std::memset(name, 0, INFO_NAME_BLOCK_SIZE);
    if (text)
        std::memset(*text, 0, text_size);

    // A file without texts leaves the text size as it was: it stores none.
    name_block_size = INFO_NAME_BLOCK_SIZE;
    if (text)
        text_block_size = text_size;
}
