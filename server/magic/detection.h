// Detection (only the search of a searching player so far).
#pragma once

// True when anything was found.
bool search_hidden_features(int Ind, int radius);
