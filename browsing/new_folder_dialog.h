// The New Folder dialog of the Save As browser: asks for the new folder's name and accepts
// only a name that the server may take (not empty, no forbidden character, not already in the
// cached listing of the folder).
#pragma once

#include <string>

#include "platform/mfc/mfc.h"

namespace vesko {

class CNewFolderDlg : public CDialogEx {
  DECLARE_DYNAMIC(CNewFolderDlg)

 public:
  // Built by the browser with the template id and no parent; it sets the members before
  // DoModal.
  using CDialogEx::CDialogEx;
  ~CNewFolderDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnEnChangeFolderName();
  void OnBnClickedCreate();

  std::string parentPath;  // server path of the folder that receives the new one (UTF-8)
  CString folderName;      // the edit's text; trimmed once the dialog ended with IDOK

 protected:
  DECLARE_MESSAGE_MAP()
};

// The server path of a child of a folder; the root's children get one slash.
std::string ChildPath(const std::string& parentPath, const std::string& name);

}  // namespace vesko
