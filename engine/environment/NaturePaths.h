#pragma once
// File lookup of the environment: through the search paths when the file services exist,
// otherwise the name as given. A file that exists nowhere raises "File not found: <name>".
#include <string>

std::string FindNatureDataFile(const std::string& name);
// The folder part of a path, with its trailing separator ("" for a bare name).
std::string NatureFileFolder(const std::string& path);
