// Detection (only the search of a searching player so far). Until built,
// nothing hidden is found.
#pragma once

// True when anything was found.
bool search_hidden_features(int Ind, int radius);
