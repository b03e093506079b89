/*
 * Keeps the running tool window host in a file-level pointer, which is null until a layer installs
 * one.
 */
#include "devel/ToolWindow.h"

namespace {
IToolWindowHost* g_host = nullptr;
}

IToolWindowHost* ToolWindowHost() { return g_host; }
void SetToolWindowHost(IToolWindowHost* host) { g_host = host; }
