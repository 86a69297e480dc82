// Detection (only the search of a searching player so far).
#pragma once

// True when anything was found.
bool search_hidden_features(int Ind, int radius);

// The creatures around the player shown to him; true when any was.
bool detect_creatures(int Ind);
// Secret doors (and stairs) within the area; true when any was found.
bool detect_sdoor(int Ind, int rad);
// Traps within the area; true when any was found.
bool detect_trap(int Ind, int rad);
