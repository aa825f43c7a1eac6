// The Document Properties dialog: the server properties of one document in a property grid,
// with its description open to editing when the document allows it.  OK writes the
// description back to the server.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;

class DlgFileProperties : public CDialogEx {
  DECLARE_DYNAMIC(DlgFileProperties)

 public:
  // The dialog for the document (shared with the caller), owned by parent; run it with DoModal.
  DlgFileProperties(const boost::shared_ptr<CmisObject>& document, CWnd* parent);
  ~DlgFileProperties() override;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Adds one row; only the Description row can be edited, and only while the document may be
  // checked out.
  void AddProperty(CString label, CString value, CString description);
  // Writes the Description row to the server; the dialog ends only when the server took it.
  void OnOK() override;
  void OnPaint();
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CBrush* whiteBrush;
  CMFCPropertyGridCtrl* propertyGrid;
  boost::shared_ptr<CmisObject> document;
  CStatic iconStatic;
  CButton okButton;
  CBitmap iconBitmap;
};

}  // namespace vesko
