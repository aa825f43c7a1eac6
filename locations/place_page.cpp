#include "locations/place_page.h"

#include "resources/resource_ids.h"

namespace vesko {

DlgLastLocation::DlgLastLocation(int kind, const CString& key, unsigned char, CWnd* parent)
    : CDialogEx(res::kDlgPlacePage, parent), serverKind(kind), signInKey(key) {}

}  // namespace vesko
