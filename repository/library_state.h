// libcurl's global state, as the module holds it.
//
// libcmis initialises libcurl again (curl_global_init) for every session it opens and never
// gives that back, so libcurl's count of its users would never return to zero: the TLS library
// it initialised would stay initialised, and what it holds would be lost when the module -- and
// the libraries loaded with it -- are unloaded. The transport layer counts every
// initialisation made in the module. The module's one curl_global_cleanup, at the end of its
// session, gives all of them back, but only once the last libcurl handle is gone: clients that
// outlive the session (objects held until the module's statics go) still clean their handles
// up while libcurl is initialised.
#pragma once

namespace vesko {

// Called by the transport layer for each handle it makes and each it cleans up.
void NoteHandleMade();
void NoteHandleGone();

// How many initialisations the module holds now (for tests).
int HeldLibraryInits();

}  // namespace vesko
