#pragma once
// Whole-file reading and safe whole-file writing. Every file the programs write goes through
// WriteFileAtomically: the content goes to a temporary file in the same folder, is flushed to
// disk and renamed over the old file, so a failed or interrupted write never loses the old file.
#include <string>
#include <string_view>

// Reads the whole file as bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string& fileName, std::string& content);

// Replaces the file with content (keeping the old file's permissions). A failure raises
// Exception("Unable to write to <file> (<reason>)") and leaves the old file as it was.
void WriteFileAtomically(const std::string& fileName, std::string_view content);
