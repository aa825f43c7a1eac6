// Not built yet: running the dialog records that it was reached and shows nothing.
#include "shell/file_properties.h"

#include "hostaccess/unfinished_calls.h"
#include "repository/cmis_object.h"
#include "resources/resource_ids.h"

namespace vesko {

DlgFileProperties::DlgFileProperties(const boost::shared_ptr<CmisObject>& shown, CWnd* parent)
    : CDialogEx(res::kDlgFileProperties, parent), document(shown) {}

INT_PTR DlgFileProperties::DoModal() {
  NoteUnfinishedCall("DlgFileProperties::DoModal");
  return IDCANCEL;
}

}  // namespace vesko
