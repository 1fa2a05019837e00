#pragma once
// Expands a Microsoft cabinet (as made by gcab) into a folder through
// setupapi, creating the subfolders its file names carry (Data\Mirvo.fld).

// Writes every file of the cabinet under folder; *count gets the number of
// files written. False when the cabinet cannot be read or a file not written.
bool ExtractCabinet(const char* cabinet, const char* folder, int* count);
