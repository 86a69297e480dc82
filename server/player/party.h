// Parties (only the entry the login code calls so far).
#pragma once

// Whether the party still has members.
bool party_has_members(int party);
