// The repository file browser for Open and Save As.
#pragma once

#include <string>

#include "platform/mfc/mfc.h"

namespace vesko {

class DlgEcmFileBrowser : public CDialogEx {
 public:
  DlgEcmFileBrowser(int serverKind, CWnd* parent);

  // Runs the browser modally, as Save As when saveMode is set.
  int ShowBrowser(bool saveMode);
  void EnableBrowserControls(bool enable);
  void UpdateSaveControls();
  void FillFileList(bool selectFirstRepository);
  void FallBackToRootFolder();
  void UpdateCheckOutButton();

  int mayShow = 0;
  bool rootListed = false;
  std::string currentPath;
  CString repositoryId;
  int serverKind;
  int repositoryIndex = -1;
  int lastRepositoryIndex = 0;
  CString signInKey;
  CString repositoriesJson;
  CComboBox repositoryCombo;
  CListCtrl fileList;
  int fellBackToRoot = 0;
};

}  // namespace vesko
