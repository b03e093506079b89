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

// Moves the file to the first free name of newBase, newBase + "1", newBase + "2", ..., never
// over an existing file, and returns the name it now has. A failure (the folder is read-only,
// say) raises Exception("Unable to move <file> (<reason>)") and leaves the file where it was.
std::string MoveToFreeName(const std::string& fileName, const std::string& newBase);
