// A remembered server location (file or folder) and its key text.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

class LocationEntry {
 public:
  // Sets IsFile and parses the key text into the other fields.
  void FromKey(int isFile, const CString& key);

  int IsFile = 0;
};

}  // namespace vesko
