// Dialogs from templates (platform/win/resources.h).
//
// Dialog units become pixels by one fixed mapping, scaled by the host's DPI: a horizontal
// unit is 6/4 of a pixel and a vertical unit 13/8 at 96 DPI (each edge of a rectangle is
// mapped, rounded half away from zero).
//
// DoModal disables its owner (the parent's top-level window), makes the window and its
// controls, sends WM_INITDIALOG (OnInitDialog), shows the dialog when its template has
// WS_VISIBLE whatever the initialisation did, and then pumps a nested message loop until
// EndDialog; modal loops nest.  A dialog that is not visible when its loop starts is shown the
// first time the loop goes idle.  Every showing goes through WM_WINDOWPOSCHANGING, so a
// handler that clears SWP_SHOWWINDOW keeps the dialog hidden; a dialog that becomes visible
// fires the thread's CBT activation hooks.  EndDialog hides a modal dialog and enables its
// owner at once.  A loop still running after the modal time-out (platform::SetModalTimeout)
// ends with IDABORT, so that nothing waits for ever.
#pragma once

#include <functional>

#include "platform/mfc/controls.h"
#include "platform/mfc/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Binds a member control object to the dialog's control with that id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);

namespace platform {
enum class DialogEvent;
}

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)

class CDialog : public CWnd {
 public:
  static const CRuntimeClass classCDialog;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCDialog; }
  DECLARE_MESSAGE_MAP()

  PLATFORM_CALLER_LOCAL CDialog() : CDialog(0u, nullptr, platform::ThisModuleInstance()) {}
  // The template is looked up in the resources of the module that constructs the dialog.
  PLATFORM_CALLER_LOCAL explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : CDialog(templateId, parent, platform::ThisModuleInstance()) {}
  CDialog(UINT templateId, CWnd* parent, HINSTANCE module);
  // A dialog from a template given as data (the host's message boxes).
  BOOL InitModalIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  // Modeless: makes the window (hidden unless the template has WS_VISIBLE) and returns.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  virtual void EndDialog(INT_PTR result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx) {}
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DWORD GetDefID() const;
  void SetDefID(UINT id);
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl() const {}
  UINT TemplateId() const { return templateId_; }
  bool IsModal() const { return modal_; }
  // The result given to EndDialog (valid once the dialog has ended).
  INT_PTR Result() const { return result_; }

 protected:
  BOOL CreateFromTemplate(CWnd* parent, bool modal);

 private:
  UINT templateId_;
  HINSTANCE module_;
  CWnd* parent_;
  std::unique_ptr<platform::DialogTemplate> indirect_;
  bool modal_ = false;
  bool ended_ = false;
  INT_PTR result_ = -1;
  UINT defId_ = 0;
  bool destroyed_ = false;
  HWND disabledOwner_ = nullptr;  // the owner DoModal disabled, until it is enabled again
  bool announced_ = false;        // observers were told it opened and not yet that it closed
  void EnableOwnerAgain();
  void Announce(platform::DialogEvent event);
};

// The MFC-extended dialog adds background colours; all of it is recorded, nothing drawn.
class CDialogEx : public CDialog {
 public:
  static const CRuntimeClass classCDialogEx;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCDialogEx; }
  PLATFORM_CALLER_LOCAL CDialogEx() : CDialog(0u, nullptr, platform::ThisModuleInstance()) {}
  PLATFORM_CALLER_LOCAL explicit CDialogEx(UINT templateId, CWnd* parent = nullptr)
      : CDialog(templateId, parent, platform::ThisModuleInstance()) {}
  CDialogEx(UINT templateId, CWnd* parent, HINSTANCE module) : CDialog(templateId, parent, module) {}
  void SetBackgroundColor(COLORREF color, BOOL repaint = TRUE) { background_ = color; }
  COLORREF BackgroundColor() const { return background_; }

 private:
  COLORREF background_ = 0xF0F0F0;
};

namespace platform {
// Bounds every modal loop (INFINITE, the default, for none).
void SetModalTimeout(DWORD milliseconds);
// Told of each dialog as it starts (after OnInitDialog) and ends; the host's automation
// uses it to find the open dialogs and to act inside modal loops.
enum class DialogEvent { Opened, Closed };
using DialogObserver = std::function<void(CDialog& dialog, DialogEvent event)>;
int AddDialogObserver(DialogObserver observer);
void RemoveDialogObserver(int id);
// The dialogs that run modally now, innermost last.
std::vector<CDialog*> ModalDialogs();
}  // namespace platform
