// Link controls: the class library's link button and the common link text control.
#pragma once

#include "platform/mfc/button.h"
#include "platform/mfc/wnd.h"

// A link button: a click opens its URL with the shell's "open" verb, then BN_CLICKED.
class CMFCLinkCtrl : public CMFCButton {
 public:
  static const CRuntimeClass classCMFCLinkCtrl;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCMFCLinkCtrl; }
  void SetURL(LPCWSTR url) { url_ = url ? url : L""; }
  CString GetURL() const { return url_; }
  void SetURLPrefix(LPCWSTR prefix) { prefix_ = prefix ? prefix : L""; }
  CString GetURLPrefix() const { return prefix_; }
  bool UserClick() override;

 private:
  CString url_;
  CString prefix_;
};

// A link text control: a click sends NM_CLICK.
class CLinkCtrl : public CWnd {
 public:
  bool UserClick();
};
