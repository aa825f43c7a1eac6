// The Document Properties dialog.
#include "shell/file_properties.h"

#include "hostaccess/dialog_colours.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/plugin_app.h"
#include "repository/cmis_object.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

namespace {
// Shows the properties of a server document as grid rows and sends an edited description back.
// OnInitDialog binds the controls, fills the grid through AddProperty and leaves OK disabled when
// the document cannot be checked out. OnOK reads the description back from the grid by position,
// so the order in which the rows are added matters. The document is shared with the caller, and
// the painting handlers add a frame around the grid and a white background.
constexpr int kFirstColumnWidth = 150;  // at 96 dpi
}  // namespace

IMPLEMENT_DYNAMIC(DlgFileProperties, CDialogEx)

BEGIN_MESSAGE_MAP(DlgFileProperties, CDialogEx)
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDCANCEL, &CDialogEx::OnCancel)
  ON_BN_CLICKED(IDOK, &DlgFileProperties::OnOK)
  ON_WM_PAINT()
END_MESSAGE_MAP()

DlgFileProperties::DlgFileProperties(const boost::shared_ptr<CmisObject>& shown, CWnd* parent)
    : CDialogEx(res::kDlgFileProperties, parent),
      whiteBrush(new CBrush(kWhite)),
      propertyGrid(nullptr),
      document(shown) {}

// The brush lives as long as the object because OnCtlColor lends it out for painting.
DlgFileProperties::~DlgFileProperties() { delete whiteBrush; }

void DlgFileProperties::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Control(dx, res::kIdcPropertiesIcon, iconStatic);
  DDX_Control(dx, IDOK, okButton);
}

BOOL DlgFileProperties::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches iconStatic and okButton; neither can be used
  // before it.
  CDialogEx::OnInitDialog();
  LanguageResource& language = LanguageResource::Instance();
  language.PrepareDialog(m_hWnd, res::kDlgFileProperties);

  propertyGrid = static_cast<CMFCPropertyGridCtrl*>(GetDlgItem(res::kIdcPropertiesGrid));
  CString nameHeader = language.LoadString(res::kStrPropertyHeader);
  CString valueHeader = language.LoadString(res::kStrValueHeader);
  propertyGrid->EnableHeaderCtrl(TRUE, nameHeader, valueHeader);
  propertyGrid->MarkModifiedProperties(FALSE, TRUE);

  // The template has a frame where the picture goes: it becomes a bitmap static of the same
  // size showing the dialog's icon.
  if (iconBitmap.LoadBitmap(GetModuleInstance(), res::kBmpDocumentProperties)) {
    iconStatic.ModifyStyle(SS_TYPEMASK, SS_BITMAP);
    // The static only borrows the bitmap, so iconBitmap is a member and not a local.
    iconStatic.SetBitmap(iconBitmap);
  }

  const CmisObject& doc = *document;
  AddProperty(language.LoadString(res::kStrPropName), Utf8ToWide(doc.name).c_str(), L"");
  AddProperty(language.LoadString(res::kStrPropCreatedBy), Utf8ToWide(doc.createdBy).c_str(), L"");
  AddProperty(language.LoadString(res::kStrPropLastModifiedBy), Utf8ToWide(doc.lastModifiedBy).c_str(), L"");
  // This must stay the fourth row added: OnOK reads it as index 3.
  AddProperty(language.LoadString(res::kStrPropDescription), Utf8ToWide(doc.description).c_str(), L"");
  AddProperty(language.LoadString(res::kStrPropPath), Utf8ToWide(doc.path).c_str(), L"");
  AddProperty(language.LoadString(res::kStrPropVersionLabel), Utf8ToWide(doc.versionLabel).c_str(), L"");
  try {
    AddProperty(language.LoadString(res::kStrPropCreationDate), Utf8ToWide(doc.creationDate).c_str(), L"");
    AddProperty(language.LoadString(res::kStrPropLastModificationDate), Utf8ToWide(doc.lastModificationDate).c_str(),
                L"");
  } catch (...) {
    // The dates are left out; the dialog still shows the rest.
  }

  HDITEM column{};
  column.mask = HDI_WIDTH;
  // At a DpiScale of 1.5 the column is 225 pixels wide.
  column.cxy = static_cast<int>(theApp.DpiScale * kFirstColumnWidth);
  propertyGrid->GetHeaderCtrl().SetItem(0, &column);

  if (!doc.canCheckOut) okButton.EnableWindow(FALSE);
  return TRUE;
}

void DlgFileProperties::AddProperty(CString label, CString value, CString description) {
  auto* property = new CMFCPropertyGridProperty(label, COleVariant(value), description);
  // The row is recognised by its label, so the caller must load the label from this same string
  // resource.
  bool editable = label == LanguageResource::Instance().LoadString(res::kStrPropDescription) && document->canCheckOut;
  if (!editable) property->Enable(FALSE);
  // The grid owns the row from here on and deletes it.
  propertyGrid->AddProperty(property, FALSE, TRUE);
}

void DlgFileProperties::OnOK() {
  // Copied now because m_hWnd cannot be relied on once the message box has let other messages run.
  HWND self = m_hWnd;
  bool ok = false;
  try {
    CString value = propertyGrid->GetProperty(3)->GetValue().ToText();
    // Blocks a second press while the update runs; a failure enables the button again below.
    okButton.EnableWindow(FALSE);
    ok = document->updateProperty("cmis:description", WideToUtf8(std::wstring(value.GetString())));
  } catch (...) {
    ok = false;
  }
  if (ok) {
    EndDialog(IDOK);
    return;
  }
  ShowMessageBox(res::kStrUpdatePropertiesFailed, kBoxInformation, document->serverKind, self);
  // The box runs its own message loop: the dialog may have been closed meanwhile, and then
  // nothing of it is touched any more.
  if (!::IsWindow(self)) return;
  okButton.EnableWindow(TRUE);
}

void DlgFileProperties::OnPaint() {
  // Constructed before the early return because it validates the paint region; without it Windows
  // would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!propertyGrid || !::IsWindow(propertyGrid->m_hWnd)) return;
  CRect frame;
  propertyGrid->GetWindowRect(&frame);
  ScreenToClient(&frame);
  // One pixel larger on each side, so the line falls just outside the grid: left 10 and right 200
  // become 9 and 201.
  frame.InflateRect(1, 1);
  CBrush black(0);
  dc.FrameRect(&frame, &black);
}

HBRUSH DlgFileProperties::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (HBRUSH brush = WhiteDialogColours(dc, ctlColor, *whiteBrush)) return brush;
  return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}

}  // namespace vesko
