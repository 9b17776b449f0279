#pragma once

// The note divisions of Sync mode: each plain note is followed by its dotted form and then by the
// triplet of the next longer note, so the lengths do not rise monotonically with the index.
// One definition, shared by the processor (delay) and the editor (read-out and scale labels).
constexpr int numSyncDivisions = 25;

// Labels shown to the user, "1/128" to "2/1".
extern const char* const SyncDivisionNames[numSyncDivisions];

// Length of each division as a fraction of a whole note (nearest float of the fraction).
extern const float SyncDivisionLengths[numSyncDivisions];
