// The Sign In dialog of both editions.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

class DlgLogin : public CDialogEx {
 public:
  DlgLogin(int serverKind, CWnd* parent);

  // Not built yet: records the call and returns IDCANCEL without showing anything.
  INT_PTR DoModal() override;

  int mayShow = 0;
  CString startPath;
  CString preferredUrl;
  CString userName;
  CString password;
  CString serverUrl;
  CString repositoryId;
  int serverKind;
};

}  // namespace vesko
