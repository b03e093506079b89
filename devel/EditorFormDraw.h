#pragma once
// Draws the editor's windows with ImGui in the current ImGui frame and calls the controllers'
// handlers for what the user did. Each handler runs guarded: an error is logged and kept in the
// form's LastError, and the editor goes on.
class TEditorForm;
class TPropertyEditor;
class TSelectPropFrm;
class TStringsEditForm;

void DrawEditorForm(TEditorForm& form);
void DrawPropertyEditor(TEditorForm& form, TPropertyEditor& grid);
// True while the chooser is open; its Result says how it closed.
bool DrawSelectPropFrm(TSelectPropFrm& chooser);
// True while the strings editor is open; its Result says how it closed.
bool DrawStringsEditForm(TStringsEditForm& editor);
