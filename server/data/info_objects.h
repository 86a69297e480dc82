// The item files: object kinds ("k_info.txt"), artifacts ("a_info.txt") and
// ego items ("e_info.txt"). The records live in object/object_kind.h,
// object/artifact.h and object/ego.h.
#pragma once

#include <cstdio>

// Allocate one file's zeroed array, header and blocks (freeing any earlier
// ones) and set the two block sizes for its parse.
void alloc_k_info();
void alloc_a_info();
void alloc_e_info();

// Each reads an open file with the line buffer (PARSE_LINE_SIZE bytes) into
// its array and returns 0 or the error code.
int parse_k_info(FILE *fp, char *buf);
int parse_a_info(FILE *fp, char *buf);
int parse_e_info(FILE *fp, char *buf);
