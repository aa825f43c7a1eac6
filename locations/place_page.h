// The page of one account's backstage place in the File > Open and Save As views.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

class DlgLastLocation : public CDialogEx {
 public:
  DlgLastLocation(int serverKind, const CString& signInKey, unsigned char lowerCaseUser, CWnd* parent);

  int serverKind;
  CString signInKey;
};

}  // namespace vesko
