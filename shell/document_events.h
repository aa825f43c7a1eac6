// The host's document events and the tracking of server documents open in the host.
#pragma once

#include "platform/abi/types.h"

namespace vesko {

void OnDocActivated(HostHandle document);
void OnDocSaved(HostHandle document, int flag);
void OnDocWillClose(HostHandle document);
int OnDocTempCopyQuery(HostHandle document, int* out);
void OnDocDeactivated();

// Puts the session's current object's content into its local working copy (on workers).
bool DownloadSessionDocument();
// Opens the session's current object's local working copy in the host and registers it.
bool OpenDownloadedDocument();

}  // namespace vesko
