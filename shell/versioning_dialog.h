// The Check In dialog and the upload and check-in procedure.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

class DlgVersioning : public CDialogEx {
 public:
  DlgVersioning(int serverKind, bool uploadNew, CWnd* parent);

  // The upload or check-in worker has finished.
  void OnWorkDone(bool ok);

  int serverKind;
  bool uploadNew;
};

}  // namespace vesko
