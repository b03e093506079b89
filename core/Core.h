#pragma once
// The engine core's services: the program's folders and file lookup, and the log console with
// the crash handlers.
#include "core/Console.h"
#include "core/FileServices.h"
