// The ribbon category "Vesko Archive" with its four document commands.
#pragma once

#include <boost/shared_ptr.hpp>

namespace vesko {

class CmisObject;

// The server object behind the active host document; empty when it is not a server document.
extern boost::shared_ptr<CmisObject> CurrentDocument;

// Builds the category when the host has none of that name yet (it then also restores the
// saved backstage places); safe to repeat.
void CreateArchiveRibbon();

}  // namespace vesko
