#pragma once
// The class registry: component classes by name, for the "Gui" file reader. Names compare
// without letter case; the first registration of a name wins. The registry exists from the
// first registration until the last name leaves.
#include <string>
#include <string_view>

class TGuiComponentClass;

void RegisterGuiComponentClass(const std::string& name, const TGuiComponentClass& componentClass);
// Raises EEngineError "failed UnRegisterGuiComponentClass: %s" for an unknown name.
void UnRegisterGuiComponentClass(const std::string& name);
// The class registered under name, or null.
const TGuiComponentClass* FindGuiComponentClass(std::string_view name);
// The name under which exactly this class is registered, or "".
std::string GetGuiComponentClassName(const TGuiComponentClass& componentClass);

// The toolkit's own classes under their class names, and their removal (start-up and end of
// the program).
void RegisterGuiToolkitClasses();
void UnRegisterGuiToolkitClasses();
