// Type definitions asked for once per session.
//
// libcmis reads the definition of an object's type whenever it builds an object -- once for
// every child of a listing, though the children share one or two types. The objects of a
// client's session share one definition of each type: libcmis's reading of an object's type
// (libcmis::Object::getTypeDescription, through the linker's --wrap) takes the one the
// session's objects already have, so a definition is parsed once per session. Objects of
// sessions that no client has registered read theirs as the library does. The transport layer
// keeps, per easy handle (a libcmis session has one), the answers to GETs of type definitions
// (a URL whose path ends in "/type" and whose query has an "id" parameter) and answers a
// repeated GET of the same URL from them, without a request. Only complete 200 answers are
// kept. A handle's entries go with the handle; DropTypeDefinitions drops them all.
#pragma once

#include <libcmis/object-type.hxx>
#include <libcmis/session.hxx>

#include <string>

#include "repository/transfer_options.h"

namespace vesko {

// Forgets every kept type definition of every session (the clients' caches were dropped).
void DropTypeDefinitions();

// The objects of this session share their type definitions from now on (the client adopted
// it), until ForgetSessionTypes, which must come before the session is deleted.
void ShareSessionTypes(const void* session);
void ForgetSessionTypes(const void* session);

// The definition of a type as the objects of this session read it: the one they share, or,
// read as the library reads an object's type (libcmis::Session::getType), then shared when
// the session shares its types. Throws what reading it throws.
libcmis::ObjectTypePtr SessionTypeDefinition(libcmis::Session& session, const std::string& typeId);

// True when the URL names a type definition by its id.
bool IsTypeDefinitionUrl(const std::string& url);

namespace type_cache {

// Runs the transfer through `next`, or answers it from the handle's kept definitions.
CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep next);
// curl_easy_cleanup: the handle is gone.
void Forget(CURL* handle);

}  // namespace type_cache
}  // namespace vesko
