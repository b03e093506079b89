#pragma once
// The ".metadata" sidecar of an image file: text lines of a key, "=" and a value. A line
// without "=" is skipped; the key (text before the first "=") is lower-cased; key and value
// lose their leading and trailing blanks (and a CR, for files with CR-LF line ends).
// Lines come back in file order, so a caller that applies them in turn lets the last win.
#include <string>
#include <utility>
#include <vector>

using TSidecarLines = std::vector<std::pair<std::string, std::string>>;

// The key/value lines of the file; raises Exception "Cannot open file ..." when it cannot be read.
TSidecarLines ReadSidecar(const std::string& sidecarName);
// Integer value of a key ("1", " 0 "); a non-number raises EConvertError.
int SidecarInt(const std::string& value);
