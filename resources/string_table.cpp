// The plug-in's string table.  The host's language service reads it through the module
// resource registry and supplies the localised form of each text.
#include "platform/win/resources.h"

namespace vesko {
namespace {

// Pairs each id with its text. A new text needs an entry here and a kStr constant of the same
// value in resource_ids.h; no compile-time check ties the two together, so a constant without an
// entry shows up only when the text is asked for. 12120, for example, is kStrFolderMissing there
// and "The folder '%s' doesn't exist." here.
platform::ModuleResources StringTable() {
  // Only `strings` is filled. The dialogs and menus are registered by their own files, under the
  // same module instance.
  platform::ModuleResources resources;
  // Wording here is partly a contract with the callers. 12120, 12163, 12166 and 12175 each hold
  // one %s and 13129 holds two, path before reason; a text with another number of them no longer
  // fits the arguments. 12109 contains a real line break, while 12163 spells it with doubled
  // backslashes and so holds a backslash, r, backslash, n, which whoever shows it has to convert.
  // Spaces at the ends of 12200 and 12203 and at the start of 12209 belong to the text. Adjacent
  // literals are joined as they stand, so each broken line keeps its own space.
  resources.strings = {
      {12103, L"Downloading file..."},
      {12104, L"Failed to save the document"},
      {12105, L"Fetching folders and files..."},
      {12106, L"Connecting to server..."},
      {12108, L"Checking file in to server..."},
      {12109,
       L"We just save it in a temp file, and will discard it when you shut down your computer.\r\nIf you want to save "
       L"the file, please click save as."},
      {12110, L"Sign in to connect to Alfresco"},
      {12111, L"Download failed"},
      {12112, L"Vesko Archive Connector"},
      {12113, L"Enumerating root directory..."},
      {12114, L"Vesko Archive"},
      {12115, L"Alfresco"},
      {12116, L"Alfresco"},
      {12117, L"Failed to connect to the service, please check the network status and try again later."},
      {12118, L"Could not retrieve organization information. Check your account info and network connection."},
      {12119, L"Check out failed, do you still want to open the document?"},
      {12120, L"The folder '%s' doesn't exist."},
      {12121, L"Failed to save the document to the server"},
      {12122, L"Property"},
      {12123, L"Value"},
      {12124, L"Enter Password"},
      {12125, L"Save as"},
      {12126, L"Continue"},
      {12133, L"Name"},
      {12134, L"Created By"},
      {12135, L"Last Modified By"},
      {12136, L"Description"},
      {12137, L"Path"},
      {12138, L"Version Label"},
      {12139, L"Creation Date"},
      {12140, L"Last Modification Date"},
      {12151, L"Open"},
      {12152, L"Save As"},
      {12160, L"Name"},
      {12161, L"Date Modified"},
      {12162, L"Size"},
      {12163,
       L"%s file has been checked out by another user.\\r\\nWould you like to download and open a local copy of the "
       L"document?"},
      {12166, L"The destination already has a file named '%s'. You don't have permission to replace this file."},
      {12169, L"Enter ECM Server Url"},
      {12170, L"Enter Login ID"},
      {12171, L"Please select type of version to check in"},
      {12173, L"The document has been checked in successfully"},
      {12175, L"The document '%s' has been saved successfully. Would you like to open it now?"},
      {12176, L"Failed to check in file, please try later."},
      {12178,
       L"The document on the server has been updated. You cannot check it out. Please save your changes as another "
       L"copy."},
      {12181, L"File checked out successfully. Remember to check this file in once you are done editing it."},
      {12182, L"Do you want to check the file in before closing to make changes available for other users?"},
      {12183, L"Do you want to remove this account?"},
      {12184, L"...parent folder..."},
      {12185, L"Vesko Archive"},
      {12186, L"File"},
      {12187, L"Check Out"},
      {12188, L"Check this file out to acquire exclusive editing rights"},
      {12189, L"Check In"},
      {12190, L"Check this file in so other users can view your changes"},
      {12191, L"Discard Checkout"},
      {12192, L"Discard your checkout of this file so other users can check it out"},
      {12193, L"Document Properties"},
      {12194, L"Displays the properties of this document available on the server"},
      {12198, L"Cannot connect to the server. Please check your network connection."},
      {12199, L"Incorrect server URL"},
      {12200, L"Please check the SSL certificate in the plugins folder "},
      {12201,
       L"Please check the SSL certificate path in the plugins folder. The path is inaccessible or the SSL certificate "
       L"cannot be verified against the CA certificate file"},
      {12202, L"Your account or password is incorrect."},
      {12203, L"Login failed "},
      {12206, L"Alfresco Login"},
      {12207, L"Major Version"},
      {12208, L"Minor Version"},
      {12209, L" No Version"},
      {12211,
       L"You cannot access Vesko Archive because you do not belong to an organization. Ask your administrator for "
       L"permission, or create your own organization."},
      {12212, L"Create an Organization"},
      {12213, L"Cancel"},
      {13107, L"File checkout discarded. Other users can check out and modify this file."},
      {13109, L"Could not discard file checkout. Try again later."},
      {13110, L"Files bigger than 50 MB cannot be uploaded."},
      {13111, L"User Name:"},
      {13115, L"Could not check out file. Try again later."},
      {13116, L"Not a supported PDF file, do you want to convert it into PDF?"},
      {13117, L"All Files"},
      {13118, L"This folder already exists"},
      {13119, L"The name can't contain any of the following characters: / \\ : * ? \" < > |"},
      {13120, L"Failed to create folder"},
      {13121, L"Refresh Folders"},
      {13122, L"Create New Folder"},
      {13123, L"File name is empty, failed to save it"},
      {13124, L"Uploading file into server"},
      {13125, L"Update Properties Failed."},
      {13126, L"The server's reply could not be read as CMIS; what could not be read is not shown."},
      {13127, L"The server's reply is too large to be read."},
      {13128, L"The server referred the request to another address, which is not followed."},
      {13129, L"The key file %s cannot be used: %s. Passwords are not remembered until it can be."},
      {13160,
       L"The editor has asked its running work to stop, so the server was not asked. Restart the editor to reach "
       L"the server again."},
      {13140,
       L"This document holds changes that are not on the server yet, so it was opened as you left it. Save it to "
       L"send them to the server."},
      {13141, L"The document could not be downloaded because the disk is full."},
      {13142, L"The document could not be written to its local working copy."},
      {13143,
       L"The document could not be downloaded because the system's temporary folder is missing or is not a full "
       L"path."},
      {13144,
       L"The document could not be downloaded because its working-copy folder is a link or belongs to another "
       L"user."},
  };
  // Each id stands once in the list. The entries are not sorted throughout, 13160 coming before
  // 13140, so the last line does not show the highest number in use.
  return resources;
}

// The table is built and registered during static initialisation, when the module is loaded, so no
// start-up call is needed. Other static objects may be initialised earlier, and their constructors
// must not ask for these texts. The object has to live as a namespace-scope constant: as a local
// it would be destroyed on leaving its block. No other file can name it, so the source file has to
// be linked in directly for the texts to be there.
const platform::ResourceRegistration kStringTable(platform::ThisModuleInstance(), StringTable());

}  // namespace
}  // namespace vesko
