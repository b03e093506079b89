/*
 * Keeps the one installed tool-input object in a file-level pointer, which is null until set.
 */
#include "devel/ToolInput.h"

namespace {
IToolInput* gToolInput = nullptr;
}  // namespace

IToolInput* ToolInput() { return gToolInput; }
void SetToolInput(IToolInput* input) { gToolInput = input; }
