// The host's resource and language service for this plug-in: localised strings of the
// plug-in's string table and translation of its dialogs and menus.  Also the display name
// of a server kind, which captions every message box of the plug-in.
#pragma once

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

class LanguageResource {
 public:
  // The one instance, opened on first use (from any thread) and closed at process exit.
  static LanguageResource& Instance();

  // The localised text of a string id; "" when the table has no text for it.
  CString LoadString(UINT id) const;
  // Localises every control text of a dialog and gives the window the host's look; each
  // dialog of the plug-in calls this first in its initialisation.
  void PrepareDialog(HWND dialog, UINT templateId) const;
  // Localises the items of a menu loaded from the plug-in's resources.
  void TranslateMenu(HostWord menu, UINT menuId) const;

  HostHandle handle() const { return handle_; }
  // Closes the service; nothing reopens it.
  void Release();
  // For test programs that run one editor after another in one process: forgets the service
  // of the editor that has gone, without calling it, so that the next use opens the service
  // of the editor that is there then, as the first use does.
  static void ForgetEditor();

  LanguageResource(const LanguageResource&) = delete;
  LanguageResource& operator=(const LanguageResource&) = delete;

 private:
  LanguageResource();
  ~LanguageResource();
  void Open();

  HostHandle handle_ = 0;
};

// The plug-in module's own instance handle (not the host's).
HINSTANCE GetModuleInstance();

// The caption of every message box: "Vesko Archive Connector" for the archive kinds 0 and 1,
// "Alfresco" for every other kind value.
CString GetServiceDisplayName(int serverKind);

}  // namespace vesko
