#pragma once
// Files the programs can always make again (the wave frames, the ground height field). They
// live in the "cache" folder of the user folder, never in the program folder, so an installed
// game on a read-only folder still starts. A cache that cannot be written is only logged: the
// caller goes on with what it made in memory and makes it again at the next start.
#include <string>
#include <string_view>

// The path in the cache folder for name, a path relative to the program folder (or an absolute
// one, taken relative to the file system's root). "\" counts as a separator; ".", ".." and empty
// parts are dropped, so the path stays inside the cache folder. Without file services (tests
// of single parts) name is returned as it is, with "/" separators.
std::string CachePath(const std::string& name);

// The cache path for a file that sits beside a data file: folder of dataFile (relative to the
// program folder when it lies inside it) + name.
std::string CachePathBeside(const std::string& dataFile, const std::string& name);

// Writes a cache file: creates its folder and writes it atomically. On failure logs
// "Cache: <file> not written: <reason>" and returns false; the old file is left as it was.
bool WriteCacheFile(const std::string& fileName, std::string_view content);

// True when the cache file is older than the file it was made from (a changed source makes
// its cache stale even where the cache's own header still matches). False when either is
// missing.
bool CacheOlderThan(const std::string& cacheFile, const std::string& sourceFile);
