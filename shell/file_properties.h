// The Document Properties dialog of a server document.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;

class DlgFileProperties : public CDialogEx {
 public:
  DlgFileProperties(const boost::shared_ptr<CmisObject>& document, CWnd* parent);
  INT_PTR DoModal() override;

  boost::shared_ptr<CmisObject> document;
};

}  // namespace vesko
