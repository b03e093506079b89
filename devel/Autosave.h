#pragma once
// Where the tools keep unsaved work when a signal ends them: beside the file it belongs to,
// never over it.
#include <string>

// The first free name beside file: "Race1.xml" gives "Race1.autosave.xml", then
// "Race1.autosave1.xml" and so on; empty for an empty file name.
std::string AutosaveName(const std::string& file);
