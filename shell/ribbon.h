// The ribbon category "Vesko Archive" with its four document commands: Check Out, Check In,
// Discard Checkout and Document Properties. They act on CurrentDocument, the server object
// behind the active host document. UI thread only.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/abi/types.h"

namespace vesko {

class CmisObject;

// The server object behind the active host document; empty when it is not a server document.
extern boost::shared_ptr<CmisObject> CurrentDocument;

// Builds the category when the host has none of that name yet (it then also restores the
// saved backstage places); safe to repeat.
void CreateArchiveRibbon();
// Shows and selects the category, titled for the kind's edition, or hides it and selects the
// host's "Home" tab.
void ShowArchiveCategory(bool show, int serverKind);

// The buttons' enabled states: 1 while CurrentDocument allows the command.
int IsCheckOutEnabled();
int IsCheckInEnabled();
int IsDiscardCheckOutEnabled();

// The buttons' commands.
void OnCheckOut();
void OnCheckIn();
void OnDiscardCheckOut();
void OnDocumentProperties();

// Saves the host document in place (the plug-in's own save, which is not uploaded) and runs
// the Check In dialog for its server object. The document need not be the active one.
void CheckInDocument(HostHandle document, const boost::shared_ptr<CmisObject>& object);

void ResetCurrentDocument();

}  // namespace vesko
