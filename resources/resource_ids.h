// Ids of the plug-in's own resources: string table, dialog templates and their controls,
// menus, images and icons.  String, dialog, menu, image and control ids are separate name
// spaces, so one number may name several resources of different kinds.
#pragma once

#include "platform/win/types.h"

namespace vesko {
namespace res {

// ---- Strings ----
constexpr UINT kStrDownloadingFile = 12103;  // "Downloading file..."
// string_table.cpp repeats these values as bare numbers and does not include this header. A number
// changed on one side only still compiles, but the lookup then misses or finds another text.
constexpr UINT kStrSaveDocumentFailed = 12104;
constexpr UINT kStrFetchingFolders = 12105;  // "Fetching folders and files..."
constexpr UINT kStrConnectingToServer = 12106;
constexpr UINT kStrCheckingIn = 12108;  // "Checking file in to server..."
// SaveToServer shows this text with OK and Cancel relabelled from 12125 and 12126. The text tells
// the user to click "save as", so it and the first label have to change together.
constexpr UINT kStrSavedToTempFile = 12109;
constexpr UINT kStrSignInAlfresco = 12110;
constexpr UINT kStrDownloadFailed = 12111;
constexpr UINT kStrArchiveDisplayName = 12112;  // "Vesko Archive Connector"
constexpr UINT kStrEnumeratingRoot = 12113;
constexpr UINT kStrArchiveRecentList = 12114;
constexpr UINT kStrAlfrescoDisplayName = 12115;  // "Alfresco"
// Same text as 12115 under an id of its own, so either can be reworded alone; 12114 and 12185
// share "Vesko Archive" in the same way.
constexpr UINT kStrAlfrescoCategory = 12116;
constexpr UINT kStrServiceUnreachable = 12117;
constexpr UINT kStrNoOrganizationInfo = 12118;
constexpr UINT kStrCheckOutFailedOpenAnyway = 12119;
constexpr UINT kStrFolderMissing = 12120;  // "The folder '%s' doesn't exist."
// Shown both when the upload's worker cannot be started and when the upload ends without success.
constexpr UINT kStrSaveToServerFailed = 12121;
constexpr UINT kStrPropertyHeader = 12122;
constexpr UINT kStrValueHeader = 12123;
constexpr UINT kStrEnterPassword = 12124;
constexpr UINT kStrSaveAsButton = 12125;
constexpr UINT kStrContinueButton = 12126;
constexpr UINT kStrPropName = 12133;
constexpr UINT kStrPropCreatedBy = 12134;
constexpr UINT kStrPropLastModifiedBy = 12135;
constexpr UINT kStrPropDescription = 12136;
constexpr UINT kStrPropPath = 12137;
constexpr UINT kStrPropVersionLabel = 12138;
constexpr UINT kStrPropCreationDate = 12139;
constexpr UINT kStrPropLastModificationDate = 12140;
constexpr UINT kStrOpenTitle = 12151;
constexpr UINT kStrSaveAsTitle = 12152;
constexpr UINT kStrColumnName = 12160;
constexpr UINT kStrColumnDate = 12161;
constexpr UINT kStrColumnSize = 12162;
constexpr UINT kStrCheckedOutByOther = 12163;  // holds the four characters \r\n for the line break
// Holds one %s for the file name, as 12175 does; formatting it takes exactly one wide string.
constexpr UINT kStrNameTaken = 12166;
constexpr UINT kStrEnterServerUrl = 12169;
constexpr UINT kStrEnterLoginId = 12170;
constexpr UINT kStrSelectVersionType = 12171;
constexpr UINT kStrCheckedIn = 12173;
constexpr UINT kStrSavedOpenNow = 12175;
constexpr UINT kStrCheckInFailed = 12176;
constexpr UINT kStrServerVersionNewer = 12178;
constexpr UINT kStrCheckedOut = 12181;
// OnDocWillClose asks this only for a document that can be checked in, and only after a running
// save upload has ended.
constexpr UINT kStrCheckInBeforeClose = 12182;
constexpr UINT kStrRemoveAccount = 12183;
constexpr UINT kStrParentFolderRow = 12184;
constexpr UINT kStrArchiveCategory = 12185;
constexpr UINT kStrFilePanel = 12186;
constexpr UINT kStrCheckOutButton = 12187;
constexpr UINT kStrCheckOutTip = 12188;
constexpr UINT kStrCheckInButton = 12189;
constexpr UINT kStrCheckInTip = 12190;
constexpr UINT kStrDiscardButton = 12191;
constexpr UINT kStrDiscardTip = 12192;
constexpr UINT kStrPropertiesButton = 12193;
constexpr UINT kStrPropertiesTip = 12194;
constexpr UINT kStrCannotConnect = 12198;
constexpr UINT kStrIncorrectServerUrl = 12199;
// The text ends in a space, as that of 12203 does, so anything appended stands apart from it.
constexpr UINT kStrCheckCertificate = 12200;
constexpr UINT kStrCheckCertificatePath = 12201;
constexpr UINT kStrWrongAccountOrPassword = 12202;
constexpr UINT kStrLoginFailed = 12203;  // followed by the result code
constexpr UINT kStrAlfrescoLoginCaption = 12206;
constexpr UINT kStrMajorVersion = 12207;
constexpr UINT kStrMinorVersion = 12208;
constexpr UINT kStrNoVersion = 12209;
constexpr UINT kStrNoOrganization = 12211;
constexpr UINT kStrCreateOrganization = 12212;
constexpr UINT kStrCancel = 12213;
constexpr UINT kStrCheckOutDiscarded = 13107;
constexpr UINT kStrDiscardFailed = 13109;
// The text names the limit, 50 MB, in words; a change of the limit has to be made there too.
constexpr UINT kStrFileTooLarge = 13110;
constexpr UINT kStrUserNameLabel = 13111;
constexpr UINT kStrCheckOutFailed = 13115;
constexpr UINT kStrConvertToPdf = 13116;
constexpr UINT kStrAllFiles = 13117;
constexpr UINT kStrFolderExists = 13118;
constexpr UINT kStrForbiddenCharacters = 13119;
constexpr UINT kStrCreateFolderFailed = 13120;
constexpr UINT kStrRefreshTip = 13121;
constexpr UINT kStrNewFolderTip = 13122;
constexpr UINT kStrEmptyFileName = 13123;
// The upload thread posts this id, not the text, to the window that shows progress.
constexpr UINT kStrUploading = 13124;
constexpr UINT kStrUpdatePropertiesFailed = 13125;
constexpr UINT kStrReplyUnreadable = 13126;
constexpr UINT kStrReplyTooLarge = 13127;
constexpr UINT kStrOtherOrigin = 13128;
// Takes two strings, first the key file's path and then the reason it cannot be used.
constexpr UINT kStrKeyFileUnusable = 13129;
// The numbers are not in order here: 13160 comes before 13140. Two constants with one value
// compile without complaint, so search the whole block before taking a new number.
constexpr UINT kStrEditorStopping = 13160;
// OpenDownloadedDocument shows this after clearing the object's keepsLocalChanges flag, so one
// kept copy is announced once.
constexpr UINT kStrKeptLocalChanges = 13140;
constexpr UINT kStrDiskFull = 13141;
constexpr UINT kStrLocalWriteFailed = 13142;
constexpr UINT kStrNoTempFolder = 13143;
constexpr UINT kStrWorkingFolderRefused = 13144;

// ---- Dialog templates ----
constexpr UINT kDlgSignIn = 12005;
// Serves both opening and saving; the template holds the buttons of both.
constexpr UINT kDlgFileBrowser = 12008;
constexpr UINT kDlgPlacePage = 12050;
constexpr UINT kDlgFileProperties = 12085;
constexpr UINT kDlgNewFolder = 12131;
constexpr UINT kDlgCheckIn = 12144;

// ---- Controls of the Sign In dialog (12005) ----
constexpr UINT kIdcSignInPassword = 12009;
constexpr UINT kIdcSignInServerUrl = 12012;
constexpr UINT kIdcSignInButton = 12014;
constexpr UINT kIdcSignInUser = 12018;
constexpr UINT kIdcSignInCancel = 12020;
constexpr UINT kIdcSignInSignUpLink = 12054;
constexpr UINT kIdcSignInForgotLink = 12055;
constexpr UINT kIdcSignInTitle = 12073;
constexpr UINT kIdcSignInUserLabel = 12074;
constexpr UINT kIdcSignInPasswordLabel = 12075;
constexpr UINT kIdcSignInNotMember = 12076;
// Starts hidden in the template together with the server URL field, 12012; the two make up one row
// and are shown or hidden as a pair.
constexpr UINT kIdcSignInHostLabel = 12080;

// ---- Controls of the file browser (12008) ----
constexpr UINT kIdcBrowserPathCaption = 12004;
constexpr UINT kIdcBrowserOpen = 12024;
constexpr UINT kIdcBrowserRefresh = 12025;
constexpr UINT kIdcBrowserNewFolder = 12026;
constexpr UINT kIdcBrowserSave = 12028;
constexpr UINT kIdcBrowserOpenCancel = 12030;
// Separate from 12030, the Cancel beside Open, because both buttons exist in the same dialog at
// once and GetDlgItem has to tell them apart.
constexpr UINT kIdcBrowserSaveCancel = 12034;
constexpr UINT kIdcBrowserTypeLabel = 12037;
constexpr UINT kIdcBrowserTypeCombo = 12039;
constexpr UINT kIdcBrowserFileList = 12040;
constexpr UINT kIdcBrowserPath = 12042;
constexpr UINT kIdcBrowserRepositoryCombo = 12045;
constexpr UINT kIdcBrowserFileName = 12062;
constexpr UINT kIdcBrowserFileNameLabel = 12064;
constexpr UINT kIdcBrowserRepositoryLabel = 12077;
constexpr UINT kIdcBrowserCheckOutAndOpen = 12079;
constexpr UINT kIdcBrowserWebsiteLink = 12082;

// ---- Controls of the place page (12050) ----
constexpr UINT kIdcPlaceSite = 1038;
constexpr UINT kIdcPlaceBrowse = 12051;
constexpr UINT kIdcPlaceRecentList = 12115;
constexpr UINT kIdcPlaceTitle = 12119;
constexpr UINT kIdcPlaceRecentLabel = 12124;
constexpr UINT kIdcPlaceCurrentList = 12140;
constexpr UINT kIdcPlaceCurrentLabel = 12143;

// ---- Controls of the Document Properties dialog (12085) ----
constexpr UINT kIdcPropertiesTip = 12071;
constexpr UINT kIdcPropertiesIcon = 12086;
constexpr UINT kIdcPropertiesGrid = 12090;

// ---- Controls of the New Folder dialog (12131) ----
constexpr UINT kIdcNewFolderName = 12084;

// ---- Controls of the Check In dialog (12144) ----
constexpr UINT kIdcCheckInMinor = 12047;
constexpr UINT kIdcCheckInMajor = 12058;
constexpr UINT kIdcCheckInQuestion = 12072;
// The sign-in dialog uses 12074 as well, for its email label. A control id has to be unique only
// within its own dialog, since lookups start from that dialog's window.
constexpr UINT kIdcCheckInNone = 12074;

// ---- Menus ----
constexpr UINT kMenuRecentFolder = 12139;
// Menu commands and control notifications both arrive as WM_COMMAND. If the place page owns the
// menu, these four ids must differ from its controls' ids, as they do now: 12146 and 12134 to
// 12136 against 1038, 12051, 12115, 12119, 12124, 12140 and 12143.
constexpr UINT kCmdRecentFolderOpen = 12146;
constexpr UINT kCmdRecentFolderPin = 12134;
constexpr UINT kCmdRecentFolderUnpin = 12135;
// Pin, Unpin and Remove are consecutive, 12134 to 12136, but Open is 12146, so a range test over
// the first three does not catch it.
constexpr UINT kCmdRecentFolderRemove = 12136;

// ---- PNG images ----
constexpr UINT kPngCheckOutLarge = 12082;
constexpr UINT kPngCheckInLarge = 12079;
constexpr UINT kPngDiscardLarge = 12021;
constexpr UINT kPngPropertiesLarge = 12094;
constexpr UINT kPngCheckOutSmall = 12120;
constexpr UINT kPngCheckInSmall = 12121;
constexpr UINT kPngDiscardSmall = 12122;
constexpr UINT kPngPropertiesSmall = 12123;
constexpr UINT kPngRefresh = 12010;
constexpr UINT kPngNewFolder = 12132;
constexpr UINT kPngListImages = 12125;  // strip of 24-pixel row images
constexpr UINT kPngPdfDark = 12129;
constexpr UINT kPngPdfOrange = 12130;
constexpr UINT kBmpDocumentProperties = 12088;

// ---- Icons ----
constexpr UINT kIconAlfresco = 12127;
constexpr UINT kIconArchive = 12128;

}  // namespace res
}  // namespace vesko
