// The editor's language service over a module's own resources.
#pragma once

#include <optional>
#include <string>

#include "platform/abi/types.h"

namespace vhost {

// A text in the given language (0: as the module has it; 1: the second, test language).
std::wstring Translate(const std::wstring& text, int language);
// A string of the module's string table in that language; nothing when it has no such id.
std::optional<std::wstring> ModuleString(HostModuleInstance module, unsigned id, int language);
// Sets the texts of a menu's items from the module's menu template, translated.
void TranslateMenuHandle(HostModuleInstance module, HostWord menu, int menuId, int language);
// Sets the caption and every control text of a dialog window from its template, translated.
void TranslateDialogWindow(HostModuleInstance module, HostWindow dialog, int templateId, int language);

}  // namespace vhost
